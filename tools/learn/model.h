// The evaluation of a training sample as a linear function of the factor
// parameters: the same sum as the engine's (32 x material + two-king term +
// pair term from BLACK's king - pair term from WHITE's), with every table
// entry replaced by the sum of its factors, plus the standard mode's stage and
// side-to-move terms.
#pragma once
#include <cstdint>

#include "eval/factors.h"
#include "eval/features.h"
#include "tools/learn/stage_model.h"
#include "tools/learn/training_set.h"

// Calls visit(parameter, coefficient) once per factor occurrence; the
// evaluation is the sum of coefficient x parameter over all calls.
template <class Visit>
inline void visit_sample(const TrainingSet& set, const TrainingSample& s, Visit&& visit) {
  for (int i = 0; i < PIECE_VALUE_COUNT; ++i)
    if (s.pieces[i] != 0) visit(piece_value_factor(i), static_cast<float>(s.pieces[i]));
  const int bk = s.black_king, wk = s.white_king;
  // Pair terms: every pair j <= i of each sorted list, diagonal included.
  const auto pairs = [&](const uint16_t* list, int king, float sign) {
    int cells[MAX_FEATURES];
    for (int i = 0; i < s.count; ++i) cells[i] = king_pair_cell(king, list[i]);
    for (int i = 0; i < s.count; ++i) {
      const int a = list[i];
      const int32_t row = pair_row_start(a);
      for (int j = 0; j < i; ++j) {
        const PairFactors& f = pair_factors(row + list[j]);
        visit(f.pair, sign);
        visit(f.shape, sign);
      }
      if (cells[i] != 0)
        for (int j = 0; j < i; ++j)
          if (cells[j] != 0) visit(king_pair_factor(cells[i], cells[j]), sign);
      const PairFactors& f = pair_factors(row + a);
      visit(f.pair, sign);
      const KingFactors& k = king_factors(king, a);
      visit(k.king_piece, sign);
      visit(k.king_shape, sign);
    }
  };
  pairs(set.black_list(s), bk, 1.0f);
  pairs(set.white_list(s), 80 - wk, -1.0f);
  // Two-king terms.
  const uint16_t* tb = set.two_king_black(s);
  for (int i = 0; i < s.two_king_black; ++i) {
    const TwoKingFactors x = two_king_factors(bk, wk, tb[i]);
    visit(x.piece, 1.0f);
    visit(x.own_king, 1.0f);
    visit(x.other_king, 1.0f);
    visit(x.both_kings, 1.0f);
  }
  const uint16_t* tw = set.two_king_white(s);
  for (int i = 0; i < s.two_king_white; ++i) {
    const TwoKingFactors x = two_king_factors(80 - wk, 80 - bk, tw[i]);
    visit(x.piece, -1.0f);
    visit(x.own_king, -1.0f);
    visit(x.other_king, -1.0f);
    visit(x.both_kings, -1.0f);
  }
  visit_stage_terms(s, visit);
}

// The sample's evaluation, BLACK's view, in 1/32 material points. Piece-value
// parameters hold 32 x the value.
inline float evaluate_sample(const float* params, const TrainingSet& set, const TrainingSample& s) {
  float sum = 0;
  visit_sample(set, s, [&](int32_t p, float c) { sum += c * params[p]; });
  return sum;
}

// Adds g x coefficient to grad for every factor occurrence of the sample.
inline void add_sample_gradient(float* grad, const TrainingSet& set, const TrainingSample& s,
                                float g) {
  visit_sample(set, s, [&](int32_t p, float c) { grad[p] += g * c; });
}
