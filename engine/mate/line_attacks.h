// Attack tests on a board whose pieces are held as sets: the enemy pieces next to a square
// and each line's first piece are found with masks instead of a walk over the cells. For
// the mate solver's answers, which test up to eight squares around one king on one board.
#pragma once
#include <utility>

#include "mate/side_squares.h"
#include "movegen/geometry.h"
#include "movegen/square_set.h"
#include "position/position.h"

namespace line_attacks {

// Calls visit(std::integral_constant<int, dir>) for the eight directions in RayDirection
// order while it returns false; true when one returned true.
template <class Visit>
inline bool any_direction(Visit visit) {
  return [&]<int... D>(std::integer_sequence<int, D...>) {
    return (visit(std::integral_constant<int, D>{}) || ...);
  }(std::make_integer_sequence<int, 8>{});
}

// True when a step of `code` from its neighbour `cell` reaches `sq`.
inline bool steps_onto(int code, int cell, int sq) { return (neighbour_reach[code + 16] >> (cell - sq + 10)) & 1; }

// True when a piece of the opponent of SIDE attacks `sq`, the pieces standing on
// `occupied`, the opponent's on `enemies` (a cell the caller lifted is left out of
// `occupied`). The same answer as find_attacker(SIDE, p, sq) != -1 on that board.
template <int SIDE>
inline bool attacked(const Position& p, const SquareSet& occupied, const SquareSet& enemies, int sq) {
  constexpr int ENEMY = 1 - SIDE;
  if (any_square(neighbour_sets[sq] & enemies, [&](int cell) { return steps_onto(p.board[cell], cell, sq); }))
    return true;
  constexpr int8_t KNIGHT = ENEMY == BLACK ? KE : -KE;
  const int8_t* knights = knight_cells[ENEMY][sq];
  if ((knights[0] >= 0 && p.board[knights[0]] == KNIGHT) || (knights[1] >= 0 && p.board[knights[1]] == KNIGHT))
    return true;
  return any_direction([&](auto dir) {
    const int cell = first_on_ray(dir, sq, occupied);
    return cell >= 0 && ray_slider(ENEMY, dir)[p.board[cell]] != 0;
  });
}

}  // namespace line_attacks
