/*
 * Shifts a ply's cutoff moves through two slots that never hold the same move.
 */
#include "search/killers.h"

#include "search/scores.h"

void clear_killers(SearchThread& t) {
  for (PlyRecord& ply : t.plies) {
    for (Move& m : ply.killers) {
      m.from = MOVE_NONE;
      m.order_score = -INFINITE_SCORE;
    }
  }
}

void update_killers(PlyRecord& here, const Move& m, int32_t score) {
  Move& first = here.killers[0];
  Move& second = here.killers[1];
  if (same_move(m, first))
    second.from = MOVE_NONE;
  else
    second = first;
  // Overwritten last, because the second slot was copied from it.
  first = m;
  first.order_score = score;
}
