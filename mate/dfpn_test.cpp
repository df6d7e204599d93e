#include "mate/dfpn.h"

#include <gtest/gtest.h>

#include <string>

#include "position/move_text.h"
#include "tests/support/mate_fixture.h"
#include "tests/support/test_keys.h"
#include "tests/support/test_positions.h"

namespace {
std::string line_text(const std::vector<Move>& line) {
  std::string text;
  for (const Move& m : line) text += std::string(text.empty() ? "" : " ") + move_to_usi(m);
  return text;
}

MateLimits test_limits() {
  MateLimits limits;
  limits.nodes = 3000000;
  limits.hash_mb = 16;
  return limits;
}

struct MateCase {
  const char* name;
  const char* sfen;
  int shortest;       // plies of the shortest mate (checked by an independent solver); 0: none
  const char* first;  // the only mating first move, or null
};

// Every claimed line is replayed with the engine's own legality code.
TEST(MateSolverTest, KnownAnswers) {
  const MateCase cases[] = {
      {"mate in 1, gold drop", "8k/9/8P/9/9/9/9/9/K8 b G 1", 1, "G*1b"},
      {"mate in 1 needs the knight not to promote", "7sk/8p/6G2/9/6N2/9/9/9/K8 b - 1", 1, "3e2c"},
      {"mate in 1 by double check", "8k/6S2/8N/9/8L/9/9/9/K8 b g 1", 1, "1c2a+"},
      // P*1b would leave no answer: a pawn-drop mate is illegal, and nothing else mates.
      {"pawn-drop mate refused", "7nk/7p1/9/7N1/9/9/9/9/K8 b P 1", 0, nullptr},
      // R*1x on the file: the silver or the gold in hand blocks it.
      {"a block answers every rook drop", "7nk/7s1/9/9/9/9/9/9/K8 b Rg 1", 0, nullptr},
      // A lone rook checks for ever: only the repetition rule ends the search.
      {"perpetual check is no mate", "9/7k1/9/9/9/9/9/9/K3R4 b - 1", 0, nullptr},
  };
  use_default_test_keys();
  MateSolver solver;
  for (const MateCase& c : cases) {
    int side = BLACK;
    const Position p = position_from_sfen(c.sfen, &side);
    const MateResult r = solver.solve(p, side, test_limits());
    const std::string line = line_text(r.line);
    if (c.shortest == 0) {
      EXPECT_EQ(r.status, MateStatus::NO_MATE) << c.name << ": " << line;
      continue;
    }
    ASSERT_EQ(r.status, MateStatus::MATE) << c.name;
    EXPECT_EQ(mate_line_fault(p, side, r.line), "") << c.name << ": " << line;
    EXPECT_GE(static_cast<int>(r.line.size()), c.shortest) << c.name << ": " << line;
    if (c.first != nullptr) {
      EXPECT_EQ(line.substr(0, line.find(' ')), c.first) << c.name;
    }
  }
}
}  // namespace
