// Which enemy pieces attack a square: the in-check and legality tests and the
// exchange evaluator's attacker lists.
#pragma once
#include <cstdint>

#include "movegen/geometry.h"
#include "position/position.h"

// Square of the first piece of the opponent of `side` (the defender) that attacks `sq`,
// or -1. Scan order: near_squares step cells, then the rays up, down, left, right,
// up-left, up-right, down-left, down-right. Reads only the board; sq's own contents
// are never taken as an attacker.
int find_attacker(int side, const Position& p, int sq);

// Every attacker of `sq` in the same scan order (a slider next to the square on its
// line is listed twice: as a step cell and as its ray). `out` has room for 32 entries
// (at most 18 are written). Returns the number written, 0 when none attacks.
int collect_attackers(int side, const Position& p, int sq, int16_t* out);

// The square of the enemy slider that attacks `sq` along ray `dir` (a RayDirection seen
// from sq), or -1: the first occupied cell of the ray, when it is such a slider.
int ray_attacker(int side, const Position& p, int sq, int dir);

// The square of the first occupied cell of `ray` when it holds a piece that `slider`
// accepts, else -1.
inline int slider_on(const Position& p, const SquareList& ray, const PiecePredicate& slider) {
  for (int i = 0; i < ray.count; ++i) {
    const int cell = ray.squares[i];
    const int code = p.board[cell];
    if (code != 0) return slider[code] ? cell : -1;
  }
  return -1;
}
