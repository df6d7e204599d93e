#include "eval/move_value.h"

#include <cstdlib>

#include "eval/features.h"
#include "eval/weights.h"

int32_t estimate_move_value(int32_t score, const Position& p, const Move& m) {
  // One element per feature and king: row s + offset within the flat block, so
  // a single read stands for the feature's worth (it is not its self-pair).
  const int16_t* black_block = &piece_pair_weights[p.king_square[BLACK]][0][0];
  const int16_t* white_block = &piece_pair_weights[80 - p.king_square[WHITE]][0][0];
  auto wb = [&](int u, int s) -> int32_t { return black_block[1477 * s + 2 * pair_base_own[u]]; };
  auto ww = [&](int u, int s) -> int32_t {
    return white_block[1477 * (80 - s) + 2 * pair_base_enemy[u]];
  };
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
  if (x != EMPTY) gain += std::abs(exchange_value[x]);
  if (m.promote) gain += std::abs(promotion_gain[t]);
  if (t == OU) gain += king_move_margin;
  // Positional estimate.
  int32_t positional = ww(t, from) - wb(t, from) + wb(promoted, to) - ww(promoted, to);
  if (x != EMPTY) positional += ww(captured, to) - wb(captured, to);
  return score + 32 * gain + positional;
}
