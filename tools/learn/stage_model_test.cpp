// The stage and side-to-move terms in training: a sample carries the side to
// move and the stage of the position the model evaluates (the quiet leaf, not
// the position labelled), and training finds a tempo of the right sign.
#include "tools/learn/stage_model.h"

#include <gtest/gtest.h>

#include <vector>

#include "eval/stage.h"
#include "tests/support/test_keys.h"
#include "tests/support/test_positions.h"
#include "tools/learn/load_training_data.h"
#include "tools/learn/model.h"
#include "tools/learn/trainer.h"
#include "tools/learn/win_probability.h"

namespace {
TEST(StageModel, SamplesTakeSideAndStageFromTheQuietLeaf) {
  use_default_test_keys();
  init_factor_layout();
  // BLACK to move takes the loose gold on 4c: the leaf has WHITE to move, a
  // gold in BLACK's hand and BLACK's rook in WHITE's camp.
  const Position p = position_with({{make_square(4, 5), HI}, {make_square(4, 3), -KI}});
  ASSERT_EQ(stage_progress(p), 0);
  for (const bool leaf : {true, false}) {
    SkipRules rules;
    rules.quiet_leaf = leaf;
    TrainingSet set;
    LoadStats stats;
    add_sample(p, BLACK, false, 100, 1, rules, &set, &stats);
    ASSERT_EQ(set.size(), 1u);
    const TrainingSample& s = set.samples[0];
    EXPECT_EQ(s.side, leaf ? WHITE : BLACK) << leaf;
    EXPECT_EQ(s.progress, leaf ? 4 : 0) << leaf;
  }
}

// The same positions labelled 200 centipawns better for whichever side is to
// move: the tempo comes out positive, for the side to move.
TEST(StageModel, TrainingFindsTheTempoOfTheSideToMove) {
  use_default_test_keys();
  init_factor_layout();
  TrainingSet train, held;
  const std::vector<std::vector<std::string>> lines = {
      {"7g7f"}, {"7g7f", "3c3d"}, {"2g2f", "8c8d", "2f2e"}, {"7g7f", "8c8d", "2g2f", "8d8e"}};
  for (const auto& moves : lines) {
    const Position p = position_after_usi(moves);
    for (const int side : {BLACK, WHITE}) {
      train.add(p, side, side == BLACK ? 200.0f : -200.0f, NO_RESULT);
      held.add(p, side, side == BLACK ? 200.0f : -200.0f, NO_RESULT);
    }
  }
  TrainOptions o;
  o.epochs = 40;
  o.batch = 4;
  o.threads = 1;
  o.label_weight = 1;
  o.rate = 200;
  std::vector<float> params = initial_parameters();
  double first = -1, last = 0;
  train_parameters(&params, train, held, o, [&](const EpochReport& r) {
    if (first < 0) first = r.held_loss;
    last = r.held_loss;
  });
  // Half the 200 centipawns at least, in evaluation units.
  EXPECT_GT(params[static_cast<size_t>(side_to_move_factor(0))], 100 * UNITS_PER_CENTIPAWN);
  EXPECT_LT(last, first);
}
}  // namespace
