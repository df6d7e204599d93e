/*
 * Generates capture moves, either for all pieces of a side or for a single piece on a given
 * square. Each entry point turns the runtime side into a template argument and hands over to the
 * piece_moves generators with their second argument set to true, where the full move generator
 * passes false. Every function returns the number of records written.
 */
#include "movegen/captures.h"

#include "movegen/board_scan.h"
#include "movegen/piece_moves.h"

namespace {
template <int SIDE>
int captures_of(const Position& p, Move* list) {
  int n = 0;
  board_scan::for_each_own<SIDE>(p, [&](int sq) {
    // Board codes are positive for BLACK and negative for WHITE, so this yields a positive type
    // for either side.
    const int type = SIDE == BLACK ? p.board[sq] : -p.board[sq];
    // Each piece appends after the records so far and is told the room left, so n stays within
    // MAX_MOVES.
    n += piece_moves::piece_guarded<SIDE, true>(p, type, sq, list + n, MAX_MOVES - n);
  });
  return n;
}
}  // namespace

int generate_captures(int side, const Position& p, Move* list) {
  return side == BLACK ? captures_of<BLACK>(p, list) : captures_of<WHITE>(p, list);
}

int gen_step_captures(int side, const Position& p, int kind, int from, Move* out) {
  return side == BLACK ? piece_moves::step<BLACK, true>(p, kind, from, out)
                       : piece_moves::step<WHITE, true>(p, kind, from, out);
}

int gen_lance_captures(int side, const Position& p, int from, Move* out) {
  return side == BLACK ? piece_moves::lance<BLACK, true>(p, from, out)
                       : piece_moves::lance<WHITE, true>(p, from, out);
}

int gen_bishop_captures(int side, const Position& p, int from, Move* out) {
  return side == BLACK ? piece_moves::bishop<BLACK, true>(p, from, out)
                       : piece_moves::bishop<WHITE, true>(p, from, out);
}

int gen_rook_captures(int side, const Position& p, int from, Move* out) {
  return side == BLACK ? piece_moves::rook<BLACK, true>(p, from, out)
                       : piece_moves::rook<WHITE, true>(p, from, out);
}
