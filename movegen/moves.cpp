#include "movegen/moves.h"

#include "movegen/board_scan.h"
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

  // 2. Drops by type, each over its ranks by ascending square.
  const int8_t* hand = p.hands + (SIDE == BLACK ? 0 : 7);
  int8_t empty[81];
  int empty_count = 0;
  for (int type = FU; type <= HI; ++type) {
    if (hand[type - 1] == 0) continue;
    if (empty_count == 0)
      board_scan::for_each_empty(p,
                                 [&](int sq) { empty[empty_count++] = static_cast<int8_t>(sq); });
    // Ranks barred to the type: the last one for FU and KY, the last two for KE.
    const int barred = type <= KY ? 9 : type == KE ? 18 : 0;
    const int lo = SIDE == BLACK ? barred : 0, hi = SIDE == BLACK ? 81 : 81 - barred;
    for (int i = 0; i < empty_count; ++i) {
      const int sq = empty[i];
      if (sq < lo || sq >= hi) continue;
      if (type == FU && pawn_file[sq % 9]) continue;
      if (n == capacity) return n;
      put_move(list + n++, -type, sq, 0, 0);
    }
  }
  return n;
}
}  // namespace

int generate_moves(int side, const Position& p, Move* list, int capacity) {
  return side == BLACK ? moves_of<BLACK>(p, list, capacity) : moves_of<WHITE>(p, list, capacity);
}

int generate_moves(int side, const Position& p, Move* list) {
  return generate_moves(side, p, list, MAX_MOVES);
}
