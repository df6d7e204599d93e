#include "tools/learn/trainer.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "movegen/geometry.h"
#include "tests/support/test_keys.h"
#include "tools/learn/load_training_data.h"

namespace {
struct Fixture {
  TrainingSet train, held;
};

const Fixture& sample_data() {
  static const Fixture data = [] {
    init_geometry();
    use_default_test_keys();
    init_factor_layout();
    Fixture f;
    LoadStats stats;
    std::string error;
    EXPECT_TRUE(load_training_data(MURAVO_SOURCE_DIR "/tests/data/labelled-sample.txt", SkipRules{}, 5,
                                   &f.train, &f.held, &stats, &error))
        << error;
    return f;
  }();
  return data;
}

// A short run on the fixture fits: the held-out loss falls below where it
// started (material alone), and the same seed gives the same parameters.
TEST(Trainer, ShortRunLowersHeldOutLossAndRepeatsExactly) {
  const Fixture& data = sample_data();
  ASSERT_GT(data.train.size(), 1000u);
  ASSERT_GT(data.held.size(), 100u);
  TrainOptions o;
  o.epochs = 2;
  o.batch = 256;
  o.k = 900;
  std::vector<float> first = initial_parameters();
  const double start = mean_loss(first, data.held, o, 1);
  EXPECT_DOUBLE_EQ(start, material_loss(data.held, o));
  std::vector<double> held_losses;
  train_parameters(&first, data.train, data.held, o,
                   [&](const EpochReport& r) { held_losses.push_back(r.held_loss); });
  ASSERT_EQ(held_losses.size(), 2u);
  EXPECT_LT(held_losses.back(), start);
  std::vector<float> second = initial_parameters();
  train_parameters(&second, data.train, data.held, o, [](const EpochReport&) {});
  EXPECT_EQ(first, second);
}

// With keep_best the run ends on the epoch of the lowest held-out loss, even when later
// epochs overfit the small fixture.
TEST(Trainer, KeepBestEndsOnTheLowestHeldOutLoss) {
  const Fixture& data = sample_data();
  TrainOptions o;
  o.epochs = 8;
  o.batch = 64;
  o.rate = 40;
  o.k = 900;
  o.threads = 1;
  o.keep_best = true;
  std::vector<float> params = initial_parameters();
  std::vector<double> held_losses;
  // A few hundred training positions: with parameters to spare the fit overfits soon.
  TrainingSet few = data.train;
  few.samples.resize(400);
  const int kept = train_parameters(&params, few, data.held, o,
                                    [&](const EpochReport& r) { held_losses.push_back(r.held_loss); });
  ASSERT_EQ(held_losses.size(), 8u);
  const auto lowest = std::min_element(held_losses.begin(), held_losses.end());
  EXPECT_EQ(kept, lowest - held_losses.begin() + 1);
  EXPECT_LT(kept, 8) << "the fixture no longer overfits: the test shows nothing";
  EXPECT_DOUBLE_EQ(mean_loss(params, data.held, o, 1), *lowest);
}
}  // namespace
