#include "eval/pair_sums.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

#include "eval/weights.h"
#include "tests/support/test_weights.h"

namespace {
// Distinct features in ascending order, the largest and smallest numbers included now
// and then (rows at both ends of the triangle), padded for the pair sum's reads.
std::vector<uint16_t> random_sorted_features(int n, uint64_t& rng) {
  std::vector<uint16_t> f;
  while (static_cast<int>(f.size()) < n) {
    rng = rng * 6364136223846793005ULL + 1442695040888963407ULL;
    const uint32_t r = static_cast<uint32_t>(rng >> 33);
    const uint16_t x = r % 16 == 0 ? (r % 32 == 0 ? 0 : PAIR_FEATURES - 1) : r % PAIR_FEATURES;
    if (std::find(f.begin(), f.end(), x) == f.end()) f.push_back(x);
  }
  std::sort(f.begin(), f.end());
  f.resize(n + 8, 0);
  return f;
}

// Both forms against the plain sum of pair_weight, for every length 0..60 (each tail of
// a block of eight), on the first and the last king's triangle.
TEST(PairSums, VectorAndPortableFormsEqualThePlainSums) {
  use_random_test_weights();
  std::printf("pair sums: %s form\n", pair_sums_vectorised() ? "AVX2" : "portable");
  uint64_t rng = 77;
  for (int k : {0, 80}) {
    const int16_t* triangle = pair_triangle(k);
    for (int n = 0; n <= 60; ++n) {
      const std::vector<uint16_t> sorted = random_sorted_features(n, rng);
      int32_t pairs = 0;
      for (int i = 0; i < n; ++i)
        for (int j = 0; j <= i; ++j) pairs += pair_weight(k, sorted[i], sorted[j]);
      EXPECT_EQ(triangle_pair_sum(triangle, sorted.data(), n), pairs) << "k " << k << " n " << n;
      EXPECT_EQ(triangle_pair_sum_portable(triangle, sorted.data(), n), pairs) << "k " << k << " n " << n;

      // The row sums take the list in any order and read exactly n entries.
      std::vector<uint16_t> list(sorted.begin(), sorted.begin() + n);
      std::reverse(list.begin(), list.end());
      for (int f : {0, 700, PAIR_FEATURES - 1}) {
        int32_t row = 0;
        for (int j = 0; j < n; ++j) row += pair_weight(k, f, list[j]);
        EXPECT_EQ(triangle_row_sum(triangle, f, list.data(), n), row) << "k " << k << " n " << n << " f " << f;
        EXPECT_EQ(triangle_row_sum_portable(triangle, f, list.data(), n), row) << "k " << k << " n " << n << " f " << f;
      }
      // Rows brought in less rows taken out, in the shapes a step takes (a move, a drop, a
      // capture) and one the steps never take.
      const int features[5] = {PAIR_FEATURES - 1, 0, 700, 1234, 3};
      for (auto [plus_count, minus_count] : {std::pair{1, 1}, {2, 1}, {2, 3}, {0, 2}}) {
        int32_t change = 0;
        for (int j = 0; j < n; ++j) {
          for (int r = 0; r < plus_count; ++r) change += pair_weight(k, features[r], list[j]);
          for (int r = 0; r < minus_count; ++r) change -= pair_weight(k, features[2 + r], list[j]);
        }
        EXPECT_EQ(triangle_rows_change(triangle, features, plus_count, features + 2, minus_count,
                                       list.data(), n), change)
            << "k " << k << " n " << n << " shape " << plus_count << "/" << minus_count;
        EXPECT_EQ(triangle_rows_change_portable(triangle, features, plus_count, features + 2,
                                                minus_count, list.data(), n), change)
            << "k " << k << " n " << n << " shape " << plus_count << "/" << minus_count;
      }
    }
  }
}
}  // namespace
