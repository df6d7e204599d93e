// The one place that says which features a position has: evaluate_full sums
// weights over them, the trainer records them.
#pragma once
#include <cstdint>

#include "eval/features.h"
#include "position/position.h"

// Fills both pair-feature lists (the 14 hand entries, then one entry per
// non-king board piece by ascending square) and returns their length. Calls
// two_king(side, feature) for every two-king feature: BLACK's pieces and hand
// counts (zero counts included) index two_king_weights[bk][wk], WHITE's
// index two_king_weights[80 - wk][80 - bk] with mirrored squares and are
// subtracted. Pre: both kings on the board.
template <class TwoKing>
inline int walk_features(const Position& p, uint16_t* features_b, uint16_t* features_w,
                         TwoKing&& two_king) {
  // 1. The 14 hand entries: own hand, then enemy hand, per type.
  for (int h = 0; h < 7; ++h) {
    features_b[2 * h] = static_cast<uint16_t>(pair_hand_own[h] + p.hands[h]);
    features_b[2 * h + 1] = static_cast<uint16_t>(pair_hand_enemy[h] + p.hands[7 + h]);
    features_w[2 * h] = static_cast<uint16_t>(pair_hand_own[h] + p.hands[7 + h]);
    features_w[2 * h + 1] = static_cast<uint16_t>(pair_hand_enemy[h] + p.hands[h]);
  }
  int n = HAND_FEATURES;
  // 2. Board pieces by ascending square, kings excluded.
  for (int s = 0; s < 81; ++s) {
    const int c = p.board[s];
    if (c == EMPTY || c == OU || c == -OU) continue;
    features_b[n] = static_cast<uint16_t>(black_view_feature(c, s));
    features_w[n] = static_cast<uint16_t>(white_view_feature(c, s));
    ++n;
    if (c > 0)
      two_king(BLACK, two_king_base[c] + s);
    else
      two_king(WHITE, two_king_base[-c] + 80 - s);
  }
  // 3. Hand counts in the two-king term, zero counts included.
  for (int t = FU; t <= HI; ++t) {
    two_king(BLACK, two_king_hand_base[t] + p.hands[t - 1]);
    two_king(WHITE, two_king_hand_base[t] + p.hands[7 + t - 1]);
  }
  return n;
}
