/*
 * Checks the mate command in two halves: go_mate from an SFEN position to its output lines, and
 * parse_go_mate on good and bad times. The first half collects the lines through the callback, so
 * nothing has to be captured from standard output.
 */
#include "usi/go_mate.h"

#include <gtest/gtest.h>

#include "tests/support/test_keys.h"
#include "tests/support/test_positions.h"

namespace {
// Solves the position for the side named in the SFEN, with a small table and no stop flag, and
// returns the lines in the order they were sent.
std::vector<std::string> answer(const char* sfen, int64_t ms) {
  use_default_test_keys();
  int side = BLACK;
  const Position p = position_from_sfen(sfen, &side);
  MateLimits limits;
  limits.milliseconds = ms;
  limits.hash_mb = 4;
  std::vector<std::string> lines;
  go_mate(p, side, limits, nullptr, [&](const std::string& line) { lines.push_back(line); });
  return lines;
}

TEST(GoMateTest, AnswersMateNomateAndTimeoutAfterInfoLines) {
  // The last row allows 0 ms in a position where the rook has checks, so the early answer for "no
  // checks" does not apply and the time limit decides.
  const struct {
    const char* sfen;
    int64_t ms;
    const char* last;
  } cases[] = {
      {"8k/9/8P/9/9/9/9/9/K8 b G 1", 1000, "checkmate G*1b"},
      {"7nk/7p1/9/7N1/9/9/9/9/K8 b P 1", 1000, "checkmate nomate"},
      {"9/7k1/9/9/9/9/9/9/K3R4 b - 1", 0, "checkmate timeout"},
  };
  for (const auto& c : cases) {
    const std::vector<std::string> lines = answer(c.sfen, c.ms);
    // An ASSERT, because the checks below index the line before the last.
    ASSERT_GE(lines.size(), 2u) << c.sfen;
    EXPECT_EQ(lines.back(), c.last);
    EXPECT_TRUE(lines[lines.size() - 2].starts_with("info time ")) << lines[lines.size() - 2];
    EXPECT_NE(lines[lines.size() - 2].find(" nodes "), std::string::npos);
    EXPECT_NE(lines[lines.size() - 2].find(" nps "), std::string::npos);
    EXPECT_NE(lines[lines.size() - 2].find(" hashfull "), std::string::npos);
  }
}

TEST(GoMateTest, ReadsTheTime) {
  MateLimits limits;
  std::string error;
  EXPECT_TRUE(parse_go_mate("go mate 1500", &limits, &error));
  EXPECT_EQ(limits.milliseconds, 1500);
  EXPECT_TRUE(parse_go_mate("go mate infinite", &limits, &error));
  // Only the sign is checked: any negative time means no limit.
  EXPECT_LT(limits.milliseconds, 0);
  EXPECT_TRUE(parse_go_mate("go mate", &limits, &error));
  for (const char* bad : {"go mate -5", "go mate 12x", "go mate soon"}) {
    EXPECT_FALSE(parse_go_mate(bad, &limits, &error)) << bad;
    EXPECT_NE(error.find("go mate"), std::string::npos);
  }
}
}  // namespace
