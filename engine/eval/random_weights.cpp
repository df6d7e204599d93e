/*
 * Fills the evaluation tables with reproducible small numbers. Each weight comes from hashing the
 * seed, a stream number and the element's index, so no generator state passes between calls and
 * elements can be computed in any order. Planted king-area entries depend on the position's keys
 * instead of the seed.
 */
#include "eval/random_weights.h"

#include <cstddef>
#include <initializer_list>

#include "eval/evaluate.h"
#include "eval/king_area.h"
#include "eval/move_value.h"
#include "eval/weight_image.h"
#include "eval/weights.h"
#include "position/keys.h"

namespace {
// The 64-bit underlying type lets random_bits shift a stream number by 56 without losing it;
// distinct numbers keep equal indices of different tables apart.
enum Stream : uint64_t { PAIR_STREAM = 1, TWO_KING_STREAM = 2, KING_AREA_STREAM = 3 };

uint64_t random_bits(uint64_t seed, Stream stream, uint64_t index) {
  uint64_t state = seed ^ (stream << 56) ^ (index * 0xD1B54A32D192ED03ULL);
  return splitmix64(state);
}

// The top seven bits give 0..127, so 0 becomes -64 and 127 becomes 63.
int16_t small_weight(uint64_t bits) {
  return static_cast<int16_t>(static_cast<int>(bits >> 57) - 64);
}

// +-1..64, never 0, so that a found entry always shows in the sum.
int32_t planted_value(uint64_t key) {
  uint64_t state = key;
  const uint64_t bits = splitmix64(state);
  const int32_t magnitude = static_cast<int32_t>(bits >> 58) + 1;
  return bits & 1 ? magnitude : -magnitude;
}
}  // namespace

int16_t random_pair_weight(uint64_t seed, int king, int32_t triangle_index) {
  return small_weight(
      random_bits(seed, PAIR_STREAM, uint64_t(king) * PAIR_TRIANGLE + uint64_t(triangle_index)));
}

int16_t random_two_king_weight(uint64_t seed, int32_t index) {
  return small_weight(random_bits(seed, TWO_KING_STREAM, uint64_t(index)));
}

void fill_random_king_area(uint64_t seed) {
  KingAreaEntry* table = writable_weights().king_area;
  init_king_area();
  for (int32_t i = 0; i < KING_AREA_SLOTS; ++i) {
    const uint64_t bits = random_bits(seed, KING_AREA_STREAM, uint64_t(i));
    // Keys draw from indices KING_AREA_SLOTS and up, values from those below, so no key shares its
    // hash input with a value.
    table[i].key = random_bits(seed, KING_AREA_STREAM, uint64_t(i) + KING_AREA_SLOTS);
    table[i].value = small_weight(bits);
    table[i].unused = 0;
  }
}

void fill_random_weights(uint64_t seed) {
  const WritableWeights w = writable_weights();
  for (int k = 0; k < 81; ++k)
    for (int32_t i = 0; i < PAIR_TRIANGLE; ++i)
      w.pairs[static_cast<std::ptrdiff_t>(k) * PAIR_TRIANGLE + i] = random_pair_weight(seed, k, i);
  int16_t* two_king = &w.two_king[0][0][0];
  for (int32_t i = 0; i < 81 * 81 * TWO_KING_FEATURES; ++i)
    two_king[i] = random_two_king_weight(seed, i);
  fill_random_king_area(seed);
  derive_move_worth();
  eval_loaded = 1;
}

void plant_king_area_entries(const Position& p) {
  KingAreaEntry* table = writable_weights().king_area;
  for (int side : {BLACK, WHITE}) {
    const uint64_t key = king_area_key(side, p);
    KingAreaEntry& e = table[king_area_slot(side, p, key)];
    // Replaces whatever the slot held, so planting must follow fill_random_king_area, which
    // rewrites every slot.
    e.key = key;
    e.value = planted_value(key);
  }
}
