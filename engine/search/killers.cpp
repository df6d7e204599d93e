#include "search/killers.h"

#include "search/scores.h"

Move killer_moves[2][MAX_PLY];

void clear_killers() {
  for (auto& row : killer_moves) {
    for (Move& m : row) {
      m.from = MOVE_NONE;
      m.order_score = -INFINITE_SCORE;
    }
  }
}

void update_killers(int ply, const Move& m, int32_t score) {
  Move& first = killer_moves[0][ply];
  Move& second = killer_moves[1][ply];
  if (same_move(m, first))
    second.from = MOVE_NONE;
  else
    second = first;
  first = m;
  first.order_score = score;
}
