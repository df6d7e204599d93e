/*
 * Tests the parser of labelled-position lines and the loader built on it. The first test feeds one
 * fault per line and looks for a fragment of the expected reason, then parses a good line. The
 * second writes a small file in which nearly every line meets a different rule, and checks the
 * counters, the surviving samples and the training target computed from them.
 */
#include "tools/learn/labelled_positions.h"

#include <gtest/gtest.h>

#include <fstream>

#include "movegen/geometry.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_keys.h"
#include "tools/learn/load_training_data.h"
#include "tools/learn/win_probability.h"

namespace {
constexpr const char* START = "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1";

TEST(LabelledPositions, MalformedLinesAreRefusedWithAReason) {
  const struct {
    std::string line;
    const char* reason;
  } cases[] = {
      {std::string("3\t1\t") + START, "4 tab-separated fields"},
      {std::string("3\t1\t") + START + "\t10\t7", "more than 4"},
      {std::string("-3\t1\t") + START + "\t10", "game number"},
      {std::string("x\t1\t") + START + "\t10", "game number"},
      {std::string("3\t2\t") + START + "\t10", "result"},
      {"3\t1\t\t10", "empty position"},
      {std::string("3\t1\t") + START + "\t30001", "label"},
      {std::string("3\t1\t") + START + "\t1e3", "label"},
  };
  for (const auto& c : cases) {
    LabelledPositionLine x;
    std::string error;
    EXPECT_FALSE(parse_labelled_position(c.line, &x, &error)) << c.line;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.line << ": " << error;
  }
  LabelledPositionLine x;
  std::string error;
  // The line needs a name of its own because x.sfen is a view into it and is read below; the
  // trailing carriage return must not spoil the label.
  const std::string line = std::string("41\t-1\t") + START + "\t-250\r";
  ASSERT_TRUE(parse_labelled_position(line, &x, &error)) << error;
  EXPECT_EQ(x.game, 41);
  EXPECT_EQ(x.result, -1);
  EXPECT_EQ(x.sfen, START);
  EXPECT_EQ(x.label, -250);
}

// Positions of held-out games stay out of training; the skip rules apply; the
// target is the label alone unless the game results are asked for.
TEST(LabelledPositions, LoaderKeepsHeldOutGamesUnseenAndChoosesTheTarget) {
  init_geometry();
  use_default_test_keys();
  TempDir dir;
  {
    std::ofstream f(dir.file("positions.txt"));
    // With holdout_every = 2 below, even game numbers are left out, so the other lines use odd
    // ones.
    f << "0\t1\t" << START << "\t50\n";  // game 0 is held out
    f << "1\t1\t" << START << "\t50\n";
    // This line has four valid fields, so it passes the line parser and is refused only by the
    // SFEN parser.
    f << "1\t1\tnot a position b - 1\t50\n";
    // WHITE to move, in check from the bishop on 3c.
    f << "3\t-1\tlnsgkgsnl/1r5b1/pppppp+Bpp/9/9/2P6/PP1PPPPPP/7R1/LNSGKGSNL w - 1\t900\n";
    // The mate rule compares the absolute value, so -30000 meets the default limit of 30000.
    f << "5\t-1\t" << START << "\t-30000\n";  // mate label
    f << "7\t-1\t" << START << "\t-120\n";
  }
  SkipRules rules;
  // Asking for results may change only the samples' result field; the counters must be the same in
  // both passes.
  for (const bool use_results : {false, true}) {
    TrainingSet train;
    LoadStats stats;
    std::string error;
    ASSERT_TRUE(load_training_positions(dir.file("positions.txt").c_str(), rules, 2, use_results, &train,
                                        &stats, &error)) << error;
    EXPECT_EQ(stats.bad_lines, 1);
    EXPECT_EQ(stats.left_out, 1);
    EXPECT_EQ(stats.in_check, 1);
    EXPECT_EQ(stats.mate, 1);
    // Games 1 and 7 survive, in file order, so samples[1] is the one labelled -120.
    ASSERT_EQ(train.size(), 2u);
    const TrainingSample& last = train.samples[1];
    EXPECT_EQ(last.label, -120.0f);
    EXPECT_EQ(last.result, use_results ? -1 : NO_RESULT);
    const double label_only = sigmoid(-120.0 / 900);
    const double target = mixed_target(last.label, last.result, 900, 0.5);
    // A BLACK loss counts as target 0, so an even mix halves the label's probability: about 0.467
    // becomes 0.233.
    if (use_results) EXPECT_NEAR(target, 0.5 * label_only, 1e-9);
    else EXPECT_NEAR(target, label_only, 1e-9);
  }
  TrainingSet train;
  LoadStats stats;
  std::string error;
  EXPECT_FALSE(load_training_positions(dir.file("none.txt").c_str(), rules, 2, false, &train, &stats, &error));
}
}  // namespace
