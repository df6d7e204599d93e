// The defender's king in check, as the mate solver's answer generator needs it: who gives
// check and which of the defender's pieces are pinned, found in one look at the pieces
// around the king and along its lines.
#pragma once
#include "mate/line_attacks.h"
#include "mate/side_squares.h"
#include "movegen/geometry.h"
#include "movegen/square_set.h"
#include "position/position.h"

struct CheckState {
  int checker = -1;           // the first checker in find_attacker's scan order, or -1
  bool double_check = false;  // a second checker on another square
  // The side's pieces that stand alone between the king and an enemy slider. Such a piece
  // can never answer a single check: it may only move along its pin line, which meets the
  // checker's line at the king alone. Not complete in double check (only the king moves).
  SquareSet pinned;
};

// The check state of SIDE's king; `sides` holds the board's pieces.
template <int SIDE>
inline CheckState check_state(const Position& p, const SideSquares& sides) {
  constexpr int ENEMY = 1 - SIDE;
  const int k = p.king_square[SIDE];
  CheckState s;
  auto add_checker = [&](int cell) {
    if (s.checker < 0)
      s.checker = cell;
    else if (cell != s.checker)
      s.double_check = true;
  };
  // 1. Step checkers (a slider next to the king is seen here and again on its line).
  any_square(neighbour_sets[k] & sides.of[ENEMY], [&](int cell) {
    if (line_attacks::steps_onto(p.board[cell], cell, k)) add_checker(cell);
    return false;
  });
  constexpr int8_t KNIGHT = ENEMY == BLACK ? KE : -KE;
  for (int i = 0; i < 2; ++i)
    if (knight_cells[ENEMY][k][i] >= 0 && p.board[knight_cells[ENEMY][k][i]] == KNIGHT)
      add_checker(knight_cells[ENEMY][k][i]);
  const SquareSet occupied = sides.occupied();
  // 2. Each line: its first piece checks when it is an enemy slider of that line, and is
  //    pinned when it is an own piece with such a slider next behind it.
  line_attacks::any_direction([&](auto dir) {
    const int cell = first_on_ray(dir, k, occupied);
    if (cell < 0) return false;
    const PiecePredicate& slider = ray_slider(ENEMY, dir);
    const int code = p.board[cell];
    if (SIDE == BLACK ? code < 0 : code > 0) {
      if (slider[code]) add_checker(cell);
      return s.double_check;
    }
    const int behind = first_on_ray(dir, cell, occupied);
    if (behind >= 0 && slider[p.board[behind]]) s.pinned.add(cell);
    return false;
  });
  return s;
}
