/*
 * Checks the time and depth budget of a searched move: each case loads its mode line into the
 * shared settings, then asks for the budget at its time used.
 */
#include "game/think.h"

#include <gtest/gtest.h>

#include "game/settings.h"

namespace {
TEST(ThinkBudget, StrictComparisonsOnTheMinutesUsedAndTestMode) {
  struct Case {
    const char* mode_line;
    int32_t used_ms;
    int32_t time_limit_ms;
    int32_t depth;
  };
  // The WCS rows pair minutes with milliseconds: 25 minutes is past 20 but not 30, giving 2000,
  // while 31 gives 1000.
  const Case cases[] = {
      {nullptr, 0, 20850, 14},
      {nullptr, 8 * 60000, 20850, 14},  // exactly 8 minutes: not yet more
      {nullptr, 8 * 60000 + 1, 14850, 12},
      {nullptr, 12 * 60000, 14850, 12},
      {nullptr, 12 * 60000 + 1, 4850, 12},
      {nullptr, 14 * 60000 + 1, 1850, 12},
      {"WCS 30 1000 20 2000 10 3000 0 4000", 25 * 60000, 2000, 12},
      {"WCS 30 1000 20 2000 10 3000 0 4000", 31 * 60000, 1000, 12},
      {"TEST 6 900", 31 * 60000, 900, 6},
      {"TEST 0 900", 0, 900, 15},
  };
  for (const Case& c : cases) {
    parse_mode_line(c.mode_line);
    SearchBudget budget = search_budget(c.used_ms);
    EXPECT_EQ(budget.time_limit_ms, c.time_limit_ms) << (c.mode_line ? c.mode_line : "defaults") << " " << c.used_ms;
    EXPECT_EQ(budget.depth, c.depth) << (c.mode_line ? c.mode_line : "defaults") << " " << c.used_ms;
  }
  // Back to the defaults, since the parsed settings outlive this test.
  parse_mode_line(nullptr);
}
}  // namespace
