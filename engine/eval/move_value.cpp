/*
 * Predicts a move's effect on the score without making the move. derive_move_worth copies one pair
 * weight per king square, view, piece type and square into move_worth, and estimate_move_value
 * adds and subtracts those entries, so the table must be rebuilt before estimates follow new
 * weights.
 */
#include "eval/move_value.h"

#include <cstdlib>

#include "eval/features.h"
#include "eval/weights.h"

int16_t move_worth[81][2][15][81];

void derive_move_worth() {
  for (int k = 0; k < 81; ++k)
    for (int u = 0; u < 15; ++u)
      for (int s = 0; s < 81; ++s) {
        // A flat index into the square block, split below into row and column: with s = 10 and a
        // base of 100 it is 14970, which is row 10, column 210.
        const int own = 1477 * s + 2 * pair_base_own[u];
        const int enemy = 1477 * s + 2 * pair_base_enemy[u];
        move_worth[k][0][u][s] =
            static_cast<int16_t>(pair_weight(k, own / PAIR_FEATURES, own % PAIR_FEATURES));
        move_worth[k][1][u][s] =
            static_cast<int16_t>(pair_weight(k, enemy / PAIR_FEATURES, enemy % PAIR_FEATURES));
      }
}

int32_t estimate_move_value(int32_t score, const Position& p, const Move& m) {
  // One element per feature and king (not its self-pair): from BLACK's king
  // for BLACK's view, from WHITE's king on the rotated board for WHITE's.
  const int16_t(*black)[81] = move_worth[p.king_square[BLACK]][0];
  const int16_t(*white)[81] = move_worth[80 - p.king_square[WHITE]][1];
  auto wb = [&](int u, int s) -> int32_t { return black[u][s]; };
  auto ww = [&](int u, int s) -> int32_t { return white[u][80 - s]; };
  const int to = m.to;
  if (m.from < 0) {
    const int t = -m.from;
    return score + wb(t, to) - ww(t, to);
  }
  const int from = m.from;
  const int t = p.board[from] > 0 ? p.board[from] : -p.board[from];
  const int promoted = m.promote ? promote_piece[t] : t;
  const int x = p.board[to];
  const int captured = x > 0 ? x : -x;
  // Material gain, always in the mover's favour.
  int32_t gain = 0;
  // A pawn that takes a silver and promotes gains 738 + 447 = 1185 points with the built-in
  // values, adding 32 x 1185 = 37920 to the score.
  if (x != EMPTY) gain += std::abs(exchange_value[x]);
  if (m.promote) gain += std::abs(promotion_gain[t]);
  if (t == OU) gain += king_move_margin;
  // Positional estimate.
  int32_t positional = ww(t, from) - wb(t, from) + wb(promoted, to) - ww(promoted, to);
  if (x != EMPTY) positional += ww(captured, to) - wb(captured, to);
  return score + 32 * gain + positional;
}
