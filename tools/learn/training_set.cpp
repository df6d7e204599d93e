/*
 * Flattens a position into one fixed-size sample plus a run of entries in the shared `features`
 * array, which the sample finds again by its offset and list lengths.
 */
#include "tools/learn/training_set.h"

#include <algorithm>

#include "eval/feature_walk.h"
#include "eval/stage.h"

void TrainingSet::add(const Position& p, int side, float label, int result) {
  uint16_t b[MAX_FEATURES], w[MAX_FEATURES], tk[2][MAX_FEATURES];
  int tk_count[2] = {0, 0};
  const int n = walk_features(p, b, w, [&](int owner, int f) {
    tk[owner][tk_count[owner]++] = static_cast<uint16_t>(f);
  });
  // The pair sums do not depend on the order; sorted lists let the model
  // index each pair's triangle element without ordering it.
  std::sort(b, b + n);
  std::sort(w, w + n);
  TrainingSample s{};
  // Taken before the inserts below, so it marks where this sample's own run begins.
  s.offset = static_cast<uint32_t>(features.size());
  s.count = static_cast<uint8_t>(n);
  s.black_king = static_cast<uint8_t>(p.king_square[BLACK]);
  s.white_king = static_cast<uint8_t>(p.king_square[WHITE]);
  s.two_king_black = static_cast<uint8_t>(tk_count[BLACK]);
  s.two_king_white = static_cast<uint8_t>(tk_count[WHITE]);
  for (int sq = 0; sq < 81; ++sq) {
    const int c = p.board[sq];
    if (c == EMPTY || c == OU || c == -OU) continue;
    const int type = c > 0 ? c : -c;
    for (int i = 0; i < PIECE_VALUE_COUNT; ++i)
      if (PIECE_VALUE_TYPES[i] == type) s.pieces[i] = static_cast<int8_t>(s.pieces[i] + (c > 0 ? 1 : -1));
  }
  // Hand kind h shares slot h with the board count, so the first seven piece types must follow
  // hand order: 3 against 1 on the board and 0 against 2 in hand give 2 - 2 = 0.
  for (int h = 0; h < 7; ++h) s.pieces[h] = static_cast<int8_t>(s.pieces[h] + p.hands[h] - p.hands[7 + h]);
  s.label = label;
  s.result = static_cast<int8_t>(result);
  s.side = static_cast<int8_t>(side);
  s.progress = static_cast<uint8_t>(stage_progress(p));
  // The accessors find each list by adding the preceding counts to the offset, so this order must
  // match theirs.
  features.insert(features.end(), b, b + n);
  features.insert(features.end(), w, w + n);
  features.insert(features.end(), tk[BLACK], tk[BLACK] + tk_count[BLACK]);
  features.insert(features.end(), tk[WHITE], tk[WHITE] + tk_count[WHITE]);
  samples.push_back(s);
}
