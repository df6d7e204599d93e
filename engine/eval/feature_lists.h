// A position's positional score with its two feature lists, as the incremental
// evaluation passes them from one position to the next.
#pragma once
#include <cstdint>

#include "eval/features.h"

struct FeatureLists {
  int32_t score = 0;  // positional score, BLACK's view, 1/32 units
  int32_t count = 0;  // entries used in each list
  uint16_t b[MAX_FEATURES] = {};
  uint16_t w[MAX_FEATURES] = {};
};

// True when both hold the same score and the same multiset of (b[i], w[i])
// entry pairs: the order beyond the hand entries may differ, the
// correspondence between the two lists may not.
bool same_features(const FeatureLists& x, const FeatureLists& y);
