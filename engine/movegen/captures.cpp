/*
 * Walks the side's pieces once and appends each one's captures to one list, passing along the room
 * still left so that the total stays within MAX_MOVES.
 */
#include "movegen/captures.h"

#include "movegen/board_scan.h"
#include "movegen/piece_moves.h"

namespace {
template <int SIDE>
int captures_of(const Position& p, Move* list) {
  int n = 0;
  board_scan::for_each_own<SIDE>(p, [&](int sq) {
    const int type = SIDE == BLACK ? p.board[sq] : -p.board[sq];
    n += piece_moves::piece_guarded<SIDE, true>(p, type, sq, list + n, MAX_MOVES - n);
  });
  return n;
}
}  // namespace

int generate_captures(int side, const Position& p, Move* list) {
  return side == BLACK ? captures_of<BLACK>(p, list) : captures_of<WHITE>(p, list);
}
