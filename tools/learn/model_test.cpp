#include "eval/inaniwa.h"
#include "tools/learn/model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <random>
#include <vector>

#include "eval/evaluate.h"
#include "eval/expand_weights.h"
#include "eval/piece_value_file.h"
#include "eval/stage.h"
#include "eval/weight_image.h"
#include "eval/weights.h"
#include "position/material.h"
#include "search/control.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_keys.h"
#include "tests/support/test_weights.h"
#include "tools/learn/win_probability.h"

namespace {
// Positions along the fixture games, every fifth ply.
std::vector<Position> fixture_positions() {
  std::vector<Position> out;
  for (const auto& game : perft_games())
    for (const GamePosition& g : replay_game(game))
      if (g.ply % 5 == 0) out.push_back(g.position);
  return out;
}

// Small random integer parameters, the null parameter zero and the piece
// values near their usual size.
std::vector<int32_t> random_parameters(uint32_t seed) {
  // The layout must exist before its size is used for the vector below.
  init_factor_layout();
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int32_t> small(-60, 60);
  std::vector<int32_t> params(static_cast<size_t>(factor_layout().size()));
  // Starts at 1 because parameter 0 is the null parameter and has to stay zero.
  for (size_t p = 1; p < params.size(); ++p) params[p] = small(rng);
  // Runs after the random fill to overwrite it. Parameters hold 32 times the value, so i = 2
  // stores 32 * 200 = 6400.
  for (int i = 0; i < PIECE_VALUE_COUNT; ++i)
    params[static_cast<size_t>(piece_value_factor(i))] = 32 * (100 + 50 * i);
  return params;
}

// The trainer's features, summed over the loaded tables, give exactly the
// evaluation's positional score: the trainer sees what the engine sums.
TEST(TrainerFeatures, SumToTheFullEvaluationOverLoadedTables) {
  use_random_test_weights();
  inaniwa_mode = 0;
  for (const Position& p : fixture_positions()) {
    TrainingSet set;
    set.add(p, BLACK, 0, 0);
    const TrainingSample& s = set.samples[0];
    const int bk = s.black_king, wk = s.white_king;
    int64_t sum = 0;
    for (int i = 0; i < s.count; ++i)
      for (int j = 0; j <= i; ++j) {
        sum += pair_weight(bk, set.black_list(s)[i], set.black_list(s)[j]);
        sum -= pair_weight(80 - wk, set.white_list(s)[i], set.white_list(s)[j]);
      }
    for (int i = 0; i < s.two_king_black; ++i) sum += two_king_weights[bk][wk][set.two_king_black(s)[i]];
    for (int i = 0; i < s.two_king_white; ++i)
      sum -= two_king_weights[80 - wk][80 - bk][set.two_king_white(s)[i]];
    uint16_t b[MAX_FEATURES], w[MAX_FEATURES];
    int32_t n = 0;
    ASSERT_EQ(sum, evaluate_full(p, b, w, &n));
    ASSERT_EQ(s.count, n);
  }
}

// Every entry of the written tables is the sum of its factors, the mirror
// image's entry is the same, and the engine's evaluation with the written
// files (and the stage terms) equals the model's evaluation of the same position.
TEST(ExpandedWeightsSlow, EngineEvaluatesWhatTheModelEvaluates) {
  TempDir dir;
  const std::vector<int32_t> params = random_parameters(7);
  EXPECT_EQ(install_expanded_weights(params), 0);
  std::string error;
  ASSERT_TRUE(save_weight_image(dir.file("fv.bin").c_str(), &error)) << error;
  {
    std::ofstream f(dir.file("param.h_"));
    f << piece_value_text(params);
  }
  use_default_test_keys();
  ASSERT_TRUE(install_weight_file(dir.file("fv.bin").c_str()));
  ASSERT_TRUE(apply_piece_value_file(dir.file("param.h_").c_str()));
  forget_test_weights();
  std::mt19937 rng(3);
  for (int i = 0; i < 2000; ++i) {
    const int k = static_cast<int>(rng() % 81);
    const int a = static_cast<int>(rng() % PAIR_FEATURES);
    const int b = i % 4 == 0 ? a : static_cast<int>(rng() % PAIR_FEATURES);
    if (!pair_feature_possible(a) || !pair_feature_possible(b)) continue;
    ASSERT_EQ(pair_weight(k, a, b), pair_entry(params.data(), k, a, b));
    ASSERT_EQ(pair_weight(k, a, b),
              pair_weight(mirror_square(k), mirror_pair_feature(a), mirror_pair_feature(b)));
    const int k2 = static_cast<int>(rng() % 81), f = static_cast<int>(rng() % TWO_KING_FEATURES);
    if (k2 == k || !two_king_feature_possible(f)) continue;
    ASSERT_EQ(two_king_weights[k][k2][f], two_king_entry(params.data(), k, k2, f));
    ASSERT_EQ(two_king_weights[k][k2][f],
              two_king_weights[mirror_square(k)][mirror_square(k2)][mirror_two_king_feature(f)]);
  }
  inaniwa_mode = 0;
  const std::vector<float> as_float(params.begin(), params.end());
  // The stage terms, which the standard mode adds from the stage file, in BLACK's
  // view for either side to move; their sum unrounded, as the model has it.
  const StageTerms terms = learned_stage_terms(params);
  ASSERT_TRUE(terms.any());
  for (const Position& p : fixture_positions())
    for (const int side : {BLACK, WHITE}) {
      TrainingSet set;
      set.add(p, side, 0, 0);
      uint16_t b[MAX_FEATURES], w[MAX_FEATURES];
      int32_t n = 0;
      double late = 0;
      for (int i = 0; i < PIECE_VALUE_COUNT; ++i) late += terms.late[i] * set.samples[0].pieces[i];
      const double stage = static_cast<double>(stage_progress(p)) / STAGE_FULL;
      const double sign = side == BLACK ? 1 : -1;
      const double engine = 32 * int64_t{compute_material(p)} + evaluate_full(p, b, w, &n) + late * stage +
                            sign * (terms.tempo + terms.tempo_late * stage);
      ASSERT_EQ(std::lround(engine), std::lround(evaluate_sample(as_float.data(), set, set.samples[0])));
    }
  reset_piece_values();
}

// The gradient the trainer adds is the derivative of the loss it reports.
TEST(ModelGradient, MatchesNumericalDerivative) {
  use_default_test_keys();
  init_factor_layout();
  const std::vector<Position> positions = fixture_positions();
  TrainingSet set;
  for (size_t i = 0; i < 6; ++i) set.add(positions[i * 7], BLACK, static_cast<float>(300 * i) - 600, i % 2 ? 1 : -1);
  std::vector<float> params(static_cast<size_t>(factor_layout().size()), 0.0f);
  std::mt19937 rng(11);
  for (float& x : params) x = static_cast<float>(static_cast<int>(rng() % 201) - 100);
  params[0] = 0;
  const double k = 600 * UNITS_PER_CENTIPAWN;
  const auto loss = [&] {
    double sum = 0;
    for (const TrainingSample& s : set.samples)
      sum += cross_entropy(mixed_target(s.label, s.result, 600, 0.5),
                           sigmoid(evaluate_sample(params.data(), set, s) / k));
    return sum;
  };
  std::vector<float> grad(params.size(), 0.0f);
  for (const TrainingSample& s : set.samples) {
    const double p = sigmoid(evaluate_sample(params.data(), set, s) / k);
    add_sample_gradient(grad.data(), set, s, static_cast<float>((p - mixed_target(s.label, s.result, 600, 0.5)) / k));
  }
  // A spread of the factors the samples use, every group included.
  std::vector<int32_t> used;
  for (const TrainingSample& s : set.samples)
    visit_sample(set, s, [&](int32_t p, float) { if (p != 0) used.push_back(p); });
  std::sort(used.begin(), used.end());
  used.erase(std::unique(used.begin(), used.end()), used.end());
  int checked = 0;
  for (size_t i = 0; i < used.size(); i += used.size() / 50 + 1) {
    const size_t p = static_cast<size_t>(used[i]);
    if (grad[p] == 0) continue;
    const float saved = params[p];
    params[p] = saved + 8;
    const double up = loss();
    params[p] = saved - 8;
    const double down = loss();
    params[p] = saved;
    EXPECT_NEAR(grad[p], (up - down) / 16, 1e-3 * std::fabs(grad[p]) + 1e-9) << "parameter " << p;
    ++checked;
  }
  EXPECT_GT(checked, 10);
}
}  // namespace
