#include "eval/pair_sums.h"

#include <cstring>

#include "eval/weights.h"

#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#define MURAVO_AVX2_SUMS 1
#endif

namespace {
struct RowStarts {
  int32_t at[PAIR_FEATURES];
  constexpr RowStarts() : at() {
    for (int a = 0; a < PAIR_FEATURES; ++a) at[a] = pair_row_start(a);
  }
};
constexpr RowStarts row_starts;

#if MURAVO_AVX2_SUMS
// Each weight is gathered as the 32-bit word at its address (the weight in the low
// half; the triangle is never the last thing in its block, so the high half is
// readable) and multiply-added with (1, 0) to keep the low half, sign-extended.

__attribute__((target("avx2"))) inline int32_t horizontal_sum(__m256i v) {
  __m128i s = _mm_add_epi32(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1));
  s = _mm_add_epi32(s, _mm_shuffle_epi32(s, 0x4E));
  s = _mm_add_epi32(s, _mm_shuffle_epi32(s, 0xB1));
  return _mm_cvtsi128_si32(s);
}

// Lanes 0 .. count - 1 set, for count 1..8.
__attribute__((target("avx2"))) inline __m256i first_lanes(int count) {
  return _mm256_cmpgt_epi32(_mm256_set1_epi32(count), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
}

__attribute__((target("avx2"))) int32_t pair_sum_avx2(const int16_t* triangle,
                                                      const uint16_t* sorted, int n) {
  const __m256i low_half = _mm256_set1_epi32(1);
  __m256i sum = _mm256_setzero_si256();
  for (int i = 0; i < n; ++i) {
    // Row of the pair's larger feature; the smaller ones are sorted[0 .. i].
    const int* row = reinterpret_cast<const int*>(triangle + row_starts.at[sorted[i]]);
    const int count = i + 1;
    int j = 0;
    for (; j + 8 <= count; j += 8) {
      const __m256i index =
          _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(sorted + j)));
      const __m256i w = _mm256_i32gather_epi32(row, index, 2);
      sum = _mm256_add_epi32(sum, _mm256_madd_epi16(w, low_half));
    }
    if (j < count) {
      const __m256i index =
          _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(sorted + j)));
      const __m256i w = _mm256_mask_i32gather_epi32(_mm256_setzero_si256(), row, index,
                                                    first_lanes(count - j), 2);
      sum = _mm256_add_epi32(sum, _mm256_madd_epi16(w, low_half));
    }
  }
  return horizontal_sum(sum);
}

// The row starts of eight features b.
__attribute__((target("avx2"))) inline __m256i row_starts_of(__m256i b) {
  return _mm256_srli_epi32(_mm256_mullo_epi32(b, _mm256_add_epi32(b, _mm256_set1_epi32(1))), 1);
}

// The weights of f with eight features b (rows b_row): element row(f) + b when b <= f, else
// row(b) + f.
__attribute__((target("avx2"))) inline __m256i row_indices(__m256i b, __m256i b_row, __m256i f,
                                                           __m256i f_row) {
  return _mm256_blendv_epi8(_mm256_add_epi32(f_row, b), _mm256_add_epi32(b_row, f),
                            _mm256_cmpgt_epi32(b, f));
}

// Adds to `gained` the weights of the PLUS features with the eight features b (the lanes
// set in `lanes`), and to `lost` those of the MINUS features that follow them in f.
template <int PLUS, int MINUS>
__attribute__((target("avx2"))) inline void add_rows(const int* base, __m256i b, __m256i lanes,
                                                     const __m256i* f, const __m256i* f_row,
                                                     __m256i* gained, __m256i* lost) {
  const __m256i low_half = _mm256_set1_epi32(1);
  const __m256i b_row = row_starts_of(b);
  for (int r = 0; r < PLUS + MINUS; ++r) {
    const __m256i w = _mm256_madd_epi16(
        _mm256_mask_i32gather_epi32(_mm256_setzero_si256(), base,
                                    row_indices(b, b_row, f[r], f_row[r]), lanes, 2),
        low_half);
    if (r < PLUS)
      *gained = _mm256_add_epi32(*gained, w);
    else
      *lost = _mm256_add_epi32(*lost, w);
  }
}

// The rows of PLUS features less those of MINUS features over the list, which is read once.
template <int PLUS, int MINUS>
__attribute__((target("avx2"))) int32_t rows_change_avx2(const int16_t* triangle, const int* plus,
                                                         const int* minus, const uint16_t* list,
                                                         int n) {
  const int* base = reinterpret_cast<const int*>(triangle);
  __m256i f[PLUS + MINUS], f_row[PLUS + MINUS];
  for (int r = 0; r < PLUS + MINUS; ++r) {
    const int feature = r < PLUS ? plus[r] : minus[r - PLUS];
    f[r] = _mm256_set1_epi32(feature);
    f_row[r] = _mm256_set1_epi32(row_starts.at[feature]);
  }
  __m256i gained = _mm256_setzero_si256(), lost = _mm256_setzero_si256();
  const __m256i all_lanes = _mm256_set1_epi32(-1);
  int j = 0;
  for (; j + 8 <= n; j += 8) {
    const __m256i b =
        _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(list + j)));
    add_rows<PLUS, MINUS>(base, b, all_lanes, f, f_row, &gained, &lost);
  }
  if (j < n) {
    // The list may end at n: the last entries go through a padded copy.
    uint16_t rest[8] = {};
    std::memcpy(rest, list + j, static_cast<size_t>(n - j) * sizeof(uint16_t));
    const __m256i b = _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(rest)));
    add_rows<PLUS, MINUS>(base, b, first_lanes(n - j), f, f_row, &gained, &lost);
  }
  return horizontal_sum(_mm256_sub_epi32(gained, lost));
}

bool detect_avx2() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2");
}
const bool use_avx2 = detect_avx2();
#else
constexpr bool use_avx2 = false;
#endif
}  // namespace

int32_t triangle_pair_sum_portable(const int16_t* triangle, const uint16_t* sorted, int n) {
  int32_t sum = 0;
  for (int i = 0; i < n; ++i) {
    const int16_t* row = triangle + row_starts.at[sorted[i]];
    int32_t s0 = 0, s1 = 0;
    int j = 0;
    for (; j + 1 <= i; j += 2) {
      s0 += row[sorted[j]];
      s1 += row[sorted[j + 1]];
    }
    if (j == i) s0 += row[sorted[i]];
    sum += s0 + s1;
  }
  return sum;
}

int32_t triangle_row_sum_portable(const int16_t* triangle, int f, const uint16_t* list, int n) {
  const int32_t row = row_starts.at[f];
  int32_t s0 = 0, s1 = 0;
  int j = 0;
  for (; j + 1 < n; j += 2) {
    const int b0 = list[j], b1 = list[j + 1];
    s0 += triangle[b0 <= f ? row + b0 : row_starts.at[b0] + f];
    s1 += triangle[b1 <= f ? row + b1 : row_starts.at[b1] + f];
  }
  if (j < n) {
    const int b = list[j];
    s0 += triangle[b <= f ? row + b : row_starts.at[b] + f];
  }
  return s0 + s1;
}

int32_t triangle_rows_change_portable(const int16_t* triangle, const int* plus, int plus_count,
                                      const int* minus, int minus_count, const uint16_t* list,
                                      int n) {
  int32_t sum = 0;
  for (int r = 0; r < plus_count; ++r) sum += triangle_row_sum_portable(triangle, plus[r], list, n);
  for (int r = 0; r < minus_count; ++r) sum -= triangle_row_sum_portable(triangle, minus[r], list, n);
  return sum;
}

int32_t triangle_rows_change(const int16_t* triangle, const int* plus, int plus_count,
                             const int* minus, int minus_count, const uint16_t* list, int n) {
#if MURAVO_AVX2_SUMS
  if (use_avx2) {
    // The steps of the incremental evaluation: a piece moves (or a hand count changes), a
    // piece is dropped, a piece is taken.
    if (plus_count == 1 && minus_count == 1) return rows_change_avx2<1, 1>(triangle, plus, minus, list, n);
    if (plus_count == 2 && minus_count == 1) return rows_change_avx2<2, 1>(triangle, plus, minus, list, n);
    if (plus_count == 2 && minus_count == 3) return rows_change_avx2<2, 3>(triangle, plus, minus, list, n);
    int32_t sum = 0;
    for (int r = 0; r < plus_count; ++r) sum += rows_change_avx2<1, 0>(triangle, plus + r, nullptr, list, n);
    for (int r = 0; r < minus_count; ++r) sum -= rows_change_avx2<1, 0>(triangle, minus + r, nullptr, list, n);
    return sum;
  }
#endif
  return triangle_rows_change_portable(triangle, plus, plus_count, minus, minus_count, list, n);
}

int32_t triangle_pair_sum(const int16_t* triangle, const uint16_t* sorted, int n) {
#if MURAVO_AVX2_SUMS
  if (use_avx2) return pair_sum_avx2(triangle, sorted, n);
#endif
  return triangle_pair_sum_portable(triangle, sorted, n);
}

int32_t triangle_row_sum(const int16_t* triangle, int f, const uint16_t* list, int n) {
#if MURAVO_AVX2_SUMS
  if (use_avx2) return rows_change_avx2<1, 0>(triangle, &f, nullptr, list, n);
#endif
  return triangle_row_sum_portable(triangle, f, list, n);
}

bool pair_sums_vectorised() { return use_avx2; }
