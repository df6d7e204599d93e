// The static evaluation: positional score with its feature lists (the king-area
// term is in eval/king_area.h). Values are from BLACK's point of view in 1/32 material points.
#pragma once
#include <cstdint>

#include "eval/features.h"
#include "position/position.h"

// Fills both feature lists (MAX_FEATURES entries of room each) and the count
// for `p`, and returns its positional score: two-king term + pair term
// (+ the inaniwa penalties while inaniwa_mode is set), without material and
// without the king-area term. Pre: weights loaded, both kings on the board.
int32_t evaluate_full(const Position& p, uint16_t* features_b, uint16_t* features_w,
                      int32_t* feature_count);

// The pair term of each king's view: evaluate_full's score is the two-king term plus
// black - white (plus the inaniwa penalties). A king move changes one view only.
struct PairViews {
  int32_t black = 0;
  int32_t white = 0;
  uint64_t key = 0;  // position_key of the position they belong to; 0: not known
};

// evaluate_full that also gives the pair term of each view.
int32_t evaluate_full(const Position& p, uint16_t* features_b, uint16_t* features_w,
                      int32_t* feature_count, PairViews* views);

// Fills both feature lists and the count of `p` and returns its two-king term:
// evaluate_full's steps before the pair sums.
int32_t two_king_term(const Position& p, uint16_t* features_b, uint16_t* features_w,
                      int32_t* feature_count);

// The pair term of one king's view over its list (any order).
int32_t view_pair_sum(int king_square_in_view, const uint16_t* list, int n);
