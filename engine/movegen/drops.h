// The drop walk shared by the full generator and the block drops of the evasions, so both
// bar the same ranks and files and list drops in the same order.
#pragma once
#include "movegen/move_record.h"
#include "position/position.h"

namespace drops {

// Drops of SIDE onto the `count` empty `squares`: by hand type FU..HI, each type over the
// squares in the order given. None on the ranks barred to FU, KY and KE, and no FU on a
// file marked in `pawn_file` (one holding an own unpromoted pawn). Writes at most
// `capacity` records, in that order; returns the count.
template <int SIDE>
inline int put_drops(const Position& p, const bool* pawn_file, const int8_t* squares, int count,
                     Move* out, int capacity) {
  const int8_t* hand = p.hands + (SIDE == BLACK ? 0 : 7);
  int n = 0;
  for (int type = FU; type <= HI; ++type) {
    if (hand[type - 1] <= 0) continue;
    // Ranks barred to the type: the last one for FU and KY, the last two for KE.
    const int barred = type <= KY ? 9 : type == KE ? 18 : 0;
    const int lo = SIDE == BLACK ? barred : 0, hi = SIDE == BLACK ? 81 : 81 - barred;
    for (int i = 0; i < count; ++i) {
      const int sq = squares[i];
      if (sq < lo || sq >= hi) continue;
      if (type == FU && pawn_file[sq % 9]) continue;
      if (n == capacity) return n;
      put_move(out + n++, -type, sq, 0, 0);
    }
  }
  return n;
}

}  // namespace drops
