#include "tools/learn/labelled_games.h"

#include <gtest/gtest.h>

#include <fstream>

#include "movegen/geometry.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_keys.h"
#include "tools/learn/load_training_data.h"

namespace {
TEST(LabelledGames, MalformedLinesAreRefusedWithAReason) {
  const struct {
    const char* line;
    const char* reason;
  } cases[] = {
      {"1\t7g7f 3c3d", "three tab-separated fields"},
      {"2\t7g7f\t0 10", "result"},
      {"1\t7g7f\t0", "1 moves but 1 labels"},
      {"1\t7g7f\t0 10 20", "1 moves but 3 labels"},
      {"0\t7g7f\t0 3x", "bad label"},
      {"-1\t7g7f\t0 30001", "bad label"},
  };
  for (const auto& c : cases) {
    LabelledGame g;
    std::string error;
    EXPECT_FALSE(parse_labelled_game(c.line, &g, &error)) << c.line;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.line << ": " << error;
  }
  LabelledGame g;
  std::string error;
  ASSERT_TRUE(parse_labelled_game("-1\t7g7f  3c3d\t0 29 -30000\r", &g, &error)) << error;
  EXPECT_EQ(g.result, -1);
  EXPECT_EQ(g.moves.size(), 2u);
  EXPECT_EQ(g.labels.back(), -30000);
}

// Skip rules, the hold-out split, and bad lines that do not stop the stream.
TEST(LabelledGames, LoaderAppliesTheSkipRulesAndSkipsBadGames) {
  init_geometry();
  use_default_test_keys();
  TempDir dir;
  {
    std::ofstream f(dir.file("games.txt"));
    // 8h3c+ checks the king on 5a along 4b, and 4a4b blocks: ply 3 is in check.
    f << "1\t7g7f 3c3d 8h3c+ 4a4b\t0 10 20 30 40\n";
    f << "not a game\n";
    f << "-1\t7g7f 7g7f\t0 1 2\n";  // illegal second move: its first positions still count
    f << "0\t2g2f 8c8d\t0 30000 -100\n";
  }
  SkipRules rules;
  rules.min_ply = 1;
  TrainingSet train, held;
  LoadStats stats;
  std::string error;
  ASSERT_TRUE(load_training_data(dir.file("games.txt").c_str(), rules, 2, &train, &held, &stats, &error));
  EXPECT_EQ(stats.games, 3);
  EXPECT_EQ(stats.bad_lines, 2);
  EXPECT_EQ(stats.early, 3);     // ply 0 of each game
  EXPECT_EQ(stats.in_check, 1);  // after 8h2b+
  EXPECT_EQ(stats.mate, 1);      // the 30000 label
  // Games 0 and 2 are held out: game 0 keeps plies 1, 2, 4 and game 2 ply 2; game 1 keeps ply 1.
  EXPECT_EQ(held.size(), 4u);
  EXPECT_EQ(train.size(), 1u);
  EXPECT_FALSE(load_training_data(dir.file("none.txt").c_str(), rules, 2, &train, &held, &stats, &error));
}
}  // namespace
