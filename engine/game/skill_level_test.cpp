#include "game/skill_level.h"

#include <gtest/gtest.h>

#include <vector>

#include "standard_search/values.h"

namespace {
// Root lines with these scores, best first (-VALUE_INFINITE: never scored).
std::vector<RootMove> lines_of(const std::vector<int>& scores) {
  std::vector<RootMove> lines(scores.size());
  for (size_t k = 0; k < scores.size(); ++k) {
    lines[k].move.from = static_cast<int8_t>(k);
    lines[k].score = scores[k];
  }
  return lines;
}

// How often each line is drawn in many draws with a fixed seed decides what the level
// allows: a mate is never given up, unscored and far worse lines are never played, a
// nearly as good one is now and then at a low level and not at a high one.
TEST(SkillLevel, DrawsOnlyAmongNearlyBestScoredLines) {
  constexpr int PAWN = 100;
  constexpr int DRAWS = 4000;
  struct Case {
    int level;
    std::vector<int> scores;
    std::vector<bool> may;  // per line: drawn at least once (true) or never (false)
  };
  const Case cases[] = {
      {0, {mate_in(3), 300, 299, 298}, {true, false, false, false}},
      {0, {0, -50, -100, -3000}, {true, true, true, false}},
      {0, {40, -VALUE_INFINITE, -VALUE_INFINITE, 0}, {true, false, false, true}},
      {0, {0, -5, -10, -15, -20, -25}, {true, true, true, true, false, false}},  // four lines at most
      {19, {0, -30, -60, -90}, {true, false, false, false}},
      {10, {0, -100, -300, -1000}, {true, true, false, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.scores) + " level " + std::to_string(c.level));
    const std::vector<RootMove> lines = lines_of(c.scores);
    std::mt19937_64 random(7);
    std::vector<int> drawn(lines.size(), 0);
    for (int i = 0; i < DRAWS; ++i) ++drawn[skill_choice(lines, c.level, PAWN, random)];
    for (size_t k = 0; k < lines.size(); ++k) EXPECT_EQ(drawn[k] > 0, c.may[k]) << "line " << k << ": " << drawn[k];
    // The best line stays the likeliest.
    for (size_t k = 1; k < lines.size(); ++k) EXPECT_GE(drawn[0], drawn[k]) << "line " << k;
  }
}

// Each level up searches more and allows less.
TEST(SkillLevel, HigherLevelsSearchMoreAndAllowLess) {
  for (int level = 1; level < MAX_SKILL_LEVEL; ++level) {
    const SkillLimits lower = skill_limits(level - 1), limits = skill_limits(level);
    EXPECT_GT(limits.nodes, lower.nodes) << level;
    EXPECT_LT(limits.margin_cp, lower.margin_cp) << level;
    EXPECT_GE(limits.lines, 2) << level;
  }
}
}  // namespace
