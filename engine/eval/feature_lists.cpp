/*
 * Compares two feature lists through sorted copies of their paired entries, leaving the inputs
 * unchanged.
 */
#include "eval/feature_lists.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {
std::vector<std::pair<int, int>> entry_pairs(const FeatureLists& l) {
  std::vector<std::pair<int, int>> v;
  for (int i = 0; i < l.count; ++i) v.emplace_back(l.b[i], l.w[i]);
  std::sort(v.begin(), v.end());
  return v;
}
}  // namespace

bool same_features(const FeatureLists& x, const FeatureLists& y) {
  // Cheap tests come first: a differing score or count skips both allocations and sorts.
  return x.score == y.score && x.count == y.count && entry_pairs(x) == entry_pairs(y);
}
