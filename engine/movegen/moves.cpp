#include "movegen/moves.h"

#include "movegen/board_scan.h"
#include "movegen/drops.h"
#include "movegen/piece_moves.h"

namespace {
template <int SIDE>
int moves_of(const Position& p, Move* list, int capacity) {
  constexpr int PAWN = SIDE == BLACK ? FU : -FU;
  // 1. Board scan over the side's pieces; note the columns of its unpromoted pawns.
  bool pawn_file[9] = {};
  int n = 0;
  board_scan::for_each_own<SIDE>(p, [&](int sq) {
    const int code = p.board[sq];
    const int type = SIDE == BLACK ? code : -code;
    n += piece_moves::piece_guarded<SIDE, false>(p, type, sq, list + n, capacity - n);
    if (code == PAWN) pawn_file[sq % 9] = true;
  });

  // 2. Drops by type, each by ascending empty square (collected only with a hand).
  const int8_t* hand = p.hands + (SIDE == BLACK ? 0 : 7);
  bool any_in_hand = false;
  for (int type = FU; type <= HI; ++type) any_in_hand |= hand[type - 1] > 0;
  if (!any_in_hand) return n;
  int8_t empty[81];
  int empty_count = 0;
  board_scan::for_each_empty(p, [&](int sq) { empty[empty_count++] = static_cast<int8_t>(sq); });
  return n + drops::put_drops<SIDE>(p, pawn_file, empty, empty_count, list + n, capacity - n);
}
}  // namespace

int generate_moves(int side, const Position& p, Move* list, int capacity) {
  return side == BLACK ? moves_of<BLACK>(p, list, capacity) : moves_of<WHITE>(p, list, capacity);
}

int generate_moves(int side, const Position& p, Move* list) {
  return generate_moves(side, p, list, MAX_MOVES);
}
