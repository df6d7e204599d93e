#include "search/history.h"

#include <cstring>

#include "search/ply_state.h"

#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#define MURAVO_AVX2_HISTORY 1
#endif

namespace {
// Both tables divided by 1024. Called before every root search, over 486,000 entries
// each: sixteen at a time where the CPU has AVX2.
void age_portable(uint16_t* table) {
  for (int i = 0; i < HISTORY_SIZE; ++i) table[i] >>= 10;
}

#if MURAVO_AVX2_HISTORY
__attribute__((target("avx2"))) void age_avx2(uint16_t* table) {
  int i = 0;
  for (; i + 16 <= HISTORY_SIZE; i += 16) {
    __m256i* at = reinterpret_cast<__m256i*>(table + i);
    _mm256_storeu_si256(at, _mm256_srli_epi16(_mm256_loadu_si256(at), 10));
  }
  for (; i < HISTORY_SIZE; ++i) table[i] >>= 10;
}

const bool use_avx2 = [] {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") != 0;
}();
#endif

void age(uint16_t* table) {
#if MURAVO_AVX2_HISTORY
  if (use_avx2) return age_avx2(table);
#endif
  age_portable(table);
}
}  // namespace

uint16_t history_good[HISTORY_SIZE];
uint16_t history_tried[HISTORY_SIZE];
uint8_t history_reset_flag = 1;

void history_update(int side, const Position& p, const Move* list, const Move& good,
                    int32_t depth, int count) {
  constexpr uint16_t TRIED_LIMIT = 10000;
  // 1. Only quiet, non-promoting moves learn.
  if (good.tactical != 0 || good.promote != 0) return;
  // 2. Additions are 16-bit unsigned.
  const uint16_t inc = depth < 0 ? 1 : static_cast<uint16_t>(depth);
  // 3. Every quiet move visited counts as tried, the good one included.
  bool matched = false;
  for (int i = 0; i < count; ++i) {
    const Move& m = list[i];
    if (m.tactical != 0 || m.promote != 0) continue;
    const int32_t h = history_index(side, p, m);
    history_tried[h] = static_cast<uint16_t>(history_tried[h] + inc);
    if (history_tried[h] > TRIED_LIMIT) {
      history_good[h] >>= 1;
      history_tried[h] >>= 1;
    }
    if (!matched && same_move(m, good)) matched = true;
  }
  // 4. The good move itself.
  const int32_t h = history_index(side, p, good);
  history_good[h] = static_cast<uint16_t>(history_good[h] + inc);
  if (!matched) history_tried[h] = static_cast<uint16_t>(history_tried[h] + inc);
}

void prepare_history() {
  if (history_reset_flag) {
    std::memset(history_good, 0, sizeof history_good);
    std::memset(history_tried, 0, sizeof history_tried);
    history_reset_flag = 0;
    return;
  }
  age(history_good);
  age(history_tried);
}
