// The attacker's hand packed into one word, so that the mate table can compare hands
// piece by piece in a few instructions (hand domination).
#pragma once
#include <cstdint>

#include "position/position.h"

// Seven counts FU..HI, each field followed by a guard bit that stays 0:
//   FU 0-4 (guard 5), KY 6-8 (9), KE 10-12 (13), GI 14-16 (17), KI 18-20 (21),
//   KA 22-23 (24), HI 25-26 (27).
struct MateHand {
  uint32_t bits = 0;

  static constexpr uint8_t SHIFT[8] = {0, 0, 6, 10, 14, 18, 22, 25};  // by piece type
  static constexpr uint8_t WIDTH[8] = {0, 5, 3, 3, 3, 3, 2, 2};
  static constexpr uint32_t GUARDS =
      (1u << 5) | (1u << 9) | (1u << 13) | (1u << 17) | (1u << 21) | (1u << 24) | (1u << 27);

  // The hand of `side` in `p`.
  static MateHand of(const Position& p, int side) {
    MateHand h;
    for (int type = FU; type <= HI; ++type)
      h.bits |= static_cast<uint32_t>(p.hands[side * 7 + type - 1]) << SHIFT[type];
    return h;
  }
  // Count of hand type `type` (FU..HI).
  int count(int type) const { return (bits >> SHIFT[type]) & ((1u << WIDTH[type]) - 1); }
  void add(int type) { bits += 1u << SHIFT[type]; }
  void remove(int type) { bits -= 1u << SHIFT[type]; }
  void set(int type, int n) {
    bits = (bits & ~(((1u << WIDTH[type]) - 1) << SHIFT[type])) |
           (static_cast<uint32_t>(n) << SHIFT[type]);
  }
  // True when every count of this hand is at least the count of `other`.
  bool covers(MateHand other) const { return (((bits | GUARDS) - other.bits) & GUARDS) == GUARDS; }
  bool operator==(const MateHand&) const = default;
};

// The piece-by-piece maximum of two hands.
inline MateHand hand_max(MateHand a, MateHand b) {
  MateHand r;
  for (int type = FU; type <= HI; ++type) r.set(type, a.count(type) > b.count(type) ? a.count(type) : b.count(type));
  return r;
}
