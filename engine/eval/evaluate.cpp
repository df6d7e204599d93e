#include "eval/evaluate.h"

#include <bit>

#include "eval/feature_walk.h"
#include "eval/inaniwa.h"
#include "eval/pair_sums.h"
#include "eval/weights.h"

namespace {
// `list` in ascending order in `sorted`: through a bit set when the features
// are distinct (as in any real position), by insertion otherwise.
void sort_features(const uint16_t* list, int n, uint16_t* sorted) {
  constexpr int WORDS = (PAIR_FEATURES + 63) / 64;
  uint64_t bits[WORDS] = {};
  for (int i = 0; i < n; ++i) bits[list[i] >> 6] |= uint64_t{1} << (list[i] & 63);
  int m = 0;
  for (int w = 0; w < WORDS; ++w)
    for (uint64_t b = bits[w]; b != 0; b &= b - 1)
      sorted[m++] = static_cast<uint16_t>(64 * w + std::countr_zero(b));
  if (m == n) return;
  for (int i = 0; i < n; ++i) {
    const uint16_t f = list[i];
    int j = i;
    for (; j > 0 && sorted[j - 1] > f; --j) sorted[j] = sorted[j - 1];
    sorted[j] = f;
  }
}

// Sum over all pairs j <= i (diagonal included) of one king's triangle. The
// sum does not depend on the order of the list, so a sorted copy puts each
// pair's larger feature first: every read is in its triangle row.
int32_t pair_sum(const int16_t* triangle, const uint16_t* list, int n) {
  uint16_t sorted[MAX_FEATURES + 8] = {};
  sort_features(list, n, sorted);
  return triangle_pair_sum(triangle, sorted, n);
}
}  // namespace

int32_t view_pair_sum(int king_square_in_view, const uint16_t* list, int n) {
  return pair_sum(pair_triangle(king_square_in_view), list, n);
}

int32_t two_king_term(const Position& p, uint16_t* features_b, uint16_t* features_w,
                      int32_t* feature_count) {
  const int bk = p.king_square[BLACK], wk = p.king_square[WHITE];
  const int16_t* black_king_view = two_king_weights[bk][wk];
  const int16_t* white_king_view = two_king_weights[80 - wk][80 - bk];
  int32_t two_king = 0;
  *feature_count = walk_features(p, features_b, features_w, [&](int side, int f) {
    two_king += side == BLACK ? black_king_view[f] : -white_king_view[f];
  });
  return two_king;
}

int32_t evaluate_full(const Position& p, uint16_t* features_b, uint16_t* features_w,
                      int32_t* feature_count) {
  PairViews views;
  return evaluate_full(p, features_b, features_w, feature_count, &views);
}

int32_t evaluate_full(const Position& p, uint16_t* features_b, uint16_t* features_w,
                      int32_t* feature_count, PairViews* views) {
  const int bk = p.king_square[BLACK], wk = p.king_square[WHITE];
  // 1.-3. Feature lists and the two-king term.
  const int32_t two_king = two_king_term(p, features_b, features_w, feature_count);
  const int n = *feature_count;
  // 4. Pair term, from BLACK's king and mirrored from WHITE's.
  views->black = pair_sum(pair_triangle(bk), features_b, n);
  views->white = pair_sum(pair_triangle(80 - wk), features_w, n);
  views->key = position_key(p);
  int32_t pairs = views->black - views->white;
  // 5. Inaniwa penalties.
  if (inaniwa_mode == 1 || inaniwa_mode == 2) pairs += inaniwa_penalty(p, inaniwa_mode);
  return two_king + pairs;
}

