/*
 * Sums learned factors into the full weight tables and derives the piece values and stage terms
 * from the same parameter vector. The tables go into a newly installed block, saturated to int16,
 * and the caller gets the number of saturated entries. Piece values come out either as file text
 * or set directly, both through learned_piece_value.
 */
#include "eval/expand_weights.h"

#include <algorithm>

#include "eval/factors.h"
#include "eval/piece_value_file.h"
#include "eval/weight_image.h"
#include "eval/weights.h"

namespace {
// Tests the wide sum before narrowing: 40000 is stored as 32767 and adds one to the count.
int16_t clamp16(int64_t v, int64_t* clamped) {
  if (v > 32767 || v < -32768) ++*clamped;
  return static_cast<int16_t>(std::clamp<int64_t>(v, -32768, 32767));
}
}  // namespace

int64_t install_expanded_weights(const std::vector<int32_t>& params) {
  init_factor_layout();
  // Must come before writable_weights, so that the pointers refer to the new block.
  install_zero_block();
  const WritableWeights out = writable_weights();
  int64_t clamped = 0;
  for (int k = 0; k < 81; ++k) {
    int16_t* triangle = out.pairs + static_cast<size_t>(k) * PAIR_TRIANGLE;
    for (int a = 0; a < PAIR_FEATURES; ++a)
      for (int b = 0; b <= a; ++b)
        triangle[pair_row_start(a) + b] = clamp16(pair_entry(params.data(), k, a, b), &clamped);
  }
  for (int k1 = 0; k1 < 81; ++k1)
    for (int k2 = 0; k2 < 81; ++k2)
      for (int f = 0; f < TWO_KING_FEATURES; ++f)
        out.two_king[k1][k2][f] = clamp16(two_king_entry(params.data(), k1, k2, f), &clamped);
  // The king-area section stays empty, as in the written file, so boxes need not be hashed.
  king_area_in_use = 0;
  return clamped;
}

int32_t learned_piece_value(const std::vector<int32_t>& params, int i) {
  // Exact for quantised values (2816 / 32 = 88); a value that is not a multiple of 32 is truncated
  // toward zero.
  return params[static_cast<size_t>(piece_value_factor(i))] / 32;
}

// Keys and slots run in different orders: DProPawn is the fourth line but slot 7, so an edit must
// keep key and slot together.
std::string piece_value_text(const std::vector<int32_t>& params) {
  // The reader's key order; slot numbers in PIECE_VALUE_TYPES order.
  static const struct { const char* key; int slot; } KEYS[13] = {
      {"DPawn", 0},    {"DLance", 1},      {"DKnight", 2}, {"DProPawn", 7}, {"DProLance", 8},
      {"DProKnight", 9}, {"DSilver", 3},   {"DProSilver", 10}, {"DGold", 4}, {"DBishop", 5},
      {"DRook", 6},    {"DDragon", 12},    {"DHorse", 11}};
  std::string text = "// Learned piece values in material points (muravo-tools expand-weights)\n";
  for (const auto& k : KEYS)
    text += std::string("#define ") + k.key + " " + std::to_string(learned_piece_value(params, k.slot)) + "\n";
  return text;
}

void apply_learned_piece_values(const std::vector<int32_t>& params) {
  init_factor_layout();
  const auto v = [&](int slot) { return learned_piece_value(params, slot); };
  // Slots in PIECE_VALUE_TYPES order, which is set_piece_values' order.
  set_piece_values(v(0), v(1), v(2), v(3), v(4), v(5), v(6), v(7), v(8), v(9), v(10), v(11), v(12));
}

StageTerms learned_stage_terms(const std::vector<int32_t>& params) {
  init_factor_layout();
  StageTerms t;
  // Within what the stage file takes: a learned term is far smaller.
  const auto at = [&](int32_t p) {
    // Unlike the table entries, a value cut to the limit here is not counted.
    return std::clamp(params[static_cast<size_t>(p)], -STAGE_VALUE_LIMIT, STAGE_VALUE_LIMIT);
  };
  t.tempo = at(side_to_move_factor(0));
  t.tempo_late = at(side_to_move_factor(1));
  for (int i = 0; i < STAGE_KINDS; ++i) t.late[i] = at(stage_factor(i));
  return t;
}
