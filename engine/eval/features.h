// Feature numbering of the evaluation: pair features (0..1475) index the pair
// table, two-king features (0..737) the two-king table. A list built from
// BLACK's king sees BLACK's pieces as own; WHITE's list uses mirrored squares.
#pragma once
#include <cstdint>

#include "position/piece.h"

// Board pieces: feature = base + square (80 - square in WHITE's list), by type.
constexpr int32_t pair_base_own[15] = {0, 81,  225, 360, 504, 666, 828, 1152,
                                       0, 666, 666, 666, 666, 990, 1314};
constexpr int32_t pair_base_enemy[15] = {0, 162, 306, 441, 585, 747,  909, 1233,
                                         0, 747, 747, 747, 747, 1071, 1395};
// Hand counts: feature = base + count, by hand index 0..6 (FU..HI).
constexpr int32_t pair_hand_own[7] = {0, 38, 48, 58, 68, 78, 84};
constexpr int32_t pair_hand_enemy[7] = {19, 43, 53, 63, 73, 81, 87};

// Two-king features: hand base + count, board base + square, by type.
constexpr int32_t two_king_hand_base[15] = {0, 0, 19, 24, 29, 34, 39, 42, 0, 0, 0, 0, 0, 0, 0};
constexpr int32_t two_king_base[15] = {0, 36,  108, 171, 252, 333, 414, 576,
                                       0, 333, 333, 333, 333, 495, 657};

// Capacity of a feature list: 14 hand entries plus at most 38 board pieces.
constexpr int MAX_FEATURES = 64;
constexpr int HAND_FEATURES = 14;

// List position of the own-hand entry of type t (1..7); the enemy-hand entry follows it.
constexpr int own_hand_entry(int t) { return 2 * (t - 1); }

// Pair features of a piece of signed code c on square s, in BLACK's and WHITE's list.
constexpr int32_t black_view_feature(int c, int s) {
  return c > 0 ? pair_base_own[c] + s : pair_base_enemy[-c] + s;
}
constexpr int32_t white_view_feature(int c, int s) {
  return c > 0 ? pair_base_enemy[c] + 80 - s : pair_base_own[-c] + 80 - s;
}
