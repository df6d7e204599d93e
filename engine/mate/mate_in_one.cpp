#include "mate/mate_in_one.h"

#include "mate/check_moves.h"
#include "mate/evasion_moves.h"
#include "mate/king_escapes.h"
#include "position/make_move.h"

namespace {
// Room for every check of one position; kept per thread so that searches on
// several threads never share it.
thread_local Move check_list[MATE_MOVES_CAPACITY];
}  // namespace

bool mate_in_one(int side, Position& p, Move* mate) {
  const int n = generate_checks(side, p, check_list);
  if (n == 0) return false;
  const SquareSet free = king_free_squares(1 - side, p);
  for (int i = 0; i < n; ++i) {
    const Move& m = check_list[i];
    // Most checks leave the king a square: no move made, no answer looked for.
    if (keeps_free_square(side, p, m, free)) continue;
    Position after = p;
    make_move(side, after, m);
    if (!has_legal_evasion(1 - side, after)) {
      *mate = m;
      return true;
    }
  }
  return false;
}
