#include "mate/dfpn.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "mate/line_check.h"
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

// The position of a bench row: "startpos moves ... # label".
Position bench_row_position(const std::string& row, int* side) {
  std::istringstream words(row.substr(0, row.find('#')));
  std::vector<std::string> moves;
  for (std::string w; words >> w;)
    if (w != "startpos" && w != "moves") moves.push_back(w);
  return position_after_usi(moves, side);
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

namespace {
// Positions from the fixture games that GPSShogi's solver labelled (data/mate_bench.txt):
// short mates must be found and replay as mates; where it proved no mate, no mate may be
// claimed. The lines must include the answers a solver gets wrong most easily: a
// defender's block by a drop, and one that the attacker captures next.
TEST(MateSolverTest, AgreesWithAnIndependentSolverOnGamePositions) {
  use_default_test_keys();
  std::ifstream in(std::string(MURAVO_SOURCE_DIR) + "/data/mate_bench.txt");
  ASSERT_TRUE(in.good());
  MateSolver solver;
  int mates = 0, nomates = 0, blocks = 0, captured_blocks = 0;
  std::string row;
  for (int number = 0; std::getline(in, row);) {
    if (row.empty() || row[0] == '#') continue;
    const std::string label = row.substr(row.find('#') + 2);
    const bool nomate = label.starts_with("nomate");
    const int known = nomate ? 0 : std::atoi(label.c_str() + 5);
    if (nomate ? number++ % 8 != 0 : known > 7) continue;
    int side = BLACK;
    const Position p = bench_row_position(row, &side);
    MateLimits limits = test_limits();
    if (nomate) limits.nodes = 10000;
    const MateResult r = solver.solve(p, side, limits);
    if (nomate) {
      EXPECT_NE(r.status, MateStatus::MATE) << row << "\n" << line_text(r.line);
      ++nomates;
      continue;
    }
    ASSERT_EQ(r.status, MateStatus::MATE) << row;
    EXPECT_EQ(mate_line_fault(p, side, r.line), "") << row << "\n" << line_text(r.line);
    ++mates;
    for (size_t i = 1; i < r.line.size(); i += 2) {
      if (r.line[i].from >= 0) continue;
      ++blocks;
      captured_blocks += i + 1 < r.line.size() && r.line[i + 1].to == r.line[i].to;
    }
  }
  EXPECT_GT(mates, 50);
  EXPECT_GT(nomates, 10);
  EXPECT_GT(blocks, 0);
  EXPECT_GT(captured_blocks, 0);
}

// Bench positions where the first proof found is far longer than the mate the labels
// give (15 plies against 3 for the first): the search for a shorter line must reach it.
TEST(MateSolverTest, ReportsTheShortMateWhereTheFirstProofIsLonger) {
  const struct {
    const char* file;
    int line;
    size_t plies;
  } cases[] = {
      {"mate_bench.txt", 6, 3},       {"mate_bench.txt", 164, 3},      {"mate_bench.txt", 275, 3},
      {"mate_bench_play.txt", 86, 3}, {"mate_bench_play.txt", 149, 5},
  };
  use_default_test_keys();
  MateSolver solver;
  for (const auto& c : cases) {
    std::ifstream in(std::string(MURAVO_SOURCE_DIR) + "/data/" + c.file);
    std::string row;
    for (int i = 0; i < c.line; ++i) std::getline(in, row);
    int side = BLACK;
    const Position p = bench_row_position(row, &side);
    const MateResult r = solver.solve(p, side, test_limits());
    ASSERT_EQ(r.status, MateStatus::MATE) << c.file << ":" << c.line;
    EXPECT_EQ(mate_line_fault(p, side, r.line), "") << c.file << ":" << c.line << " " << line_text(r.line);
    EXPECT_LE(r.line.size(), c.plies) << c.file << ":" << c.line << " " << line_text(r.line);
  }
}

TEST(MateSolverTest, SameAnswerEveryRunAndLimitsHold) {
  use_default_test_keys();
  int side = BLACK;
  const Position p = position_from_sfen("9/7k1/9/9/9/9/9/9/K3R4 b - 1", &side);
  MateSolver solver;
  MateLimits limits = test_limits();
  limits.nodes = 1000;  // the lone rook's no-mate takes a few thousand
  const MateResult first = solver.solve(p, side, limits);
  const MateResult second = solver.solve(p, side, limits);
  EXPECT_EQ(first.status, MateStatus::UNKNOWN);
  EXPECT_EQ(first.nodes, second.nodes);
  // A node limit holds to the node, bar the children of the last node expanded.
  EXPECT_LT(first.nodes, limits.nodes + 16);
  std::atomic<bool> stop{true};
  const MateResult stopped = solver.solve(p, side, test_limits(), &stop);
  EXPECT_EQ(stopped.status, MateStatus::UNKNOWN);
  EXPECT_LT(stopped.nodes, 2048u);

  // The lone rook's checks come back to the same few positions by many move orders. A
  // disproof resting on a repetition must be reused on every path that ends in the
  // positions it rests on; kept for its own path only, it is found again on each (about
  // 21,000 nodes).
  limits.nodes = 8000;
  const MateResult full = solver.solve(p, side, limits);
  EXPECT_EQ(full.status, MateStatus::NO_MATE);
  EXPECT_LT(full.nodes, 8000u);
}

// Positions of real games (data/mate_bench*.txt) that GPSShogi's solver proves to have
// no mate, where checks reach the same positions by many orders. The first stalled: its
// numbers saturated, and a threshold capped at the same value sent the child back at
// once, for ever. The second ran out of 1.5 million nodes while the attacker's disproof
// number was the plain sum of its children's.
TEST(MateSolverTest, NoMateThroughTranspositionsIsProvenOnABudget) {
  struct Case {
    const char* name;
    const char* moves;
    uint64_t nodes;
  };
  const Case cases[] = {
      {"saturated numbers (mate_bench.txt, line 61)",
           "7g7f 8c8d 7i6h 3c3d 6g6f 7a6b 4i3h 5a4b 5i4i 4b3b 5g5f 6c6d 8h7g 5c5d 4g4f 6b6c 3h4g "
           "3a4b 2h4h 2b3c 4g3f 2c2d 1g1f 7c7d 9g9f 8a7c 3i3h 6d6e 3f4e 7c8e 7g8h 3b2c 5f5e 6e6f "
           "8g8f 6f6g 6h5g 4c4d 4e5d P*5f 5g6f 6c5d 5e5d G*8g 8f8e 4d4e S*7g 8b6b 8h7i 2c2b 4f4e "
           "8g7g 6f7g S*5g 4h4g 6g6h 6i7h 6h6i+ 7i8h 6i6h 7h6h 5g6h G*6g 6h5g+ 6g5g",
       20000},  // about 2,000 needed
      {"many transposing checks (mate_bench_play.txt, line 39)",
           "7g7f 3c3d 2g2f 4c4d 3i4h 3a4b 5g5f 5c5d 4i5h 7a6b 6i7h 4b3c 5i6i 5a4b 7i6h 6a5b "
           "3g3f 2b3a 2i3g 6b5c 3g2e 3c2d 8i7g 2a3c 7g6e 5c6d 6e7c 8a7c 8h4d 4b3b 4d7a+ 8b6b "
           "7a6b 9a9b 2e3c+ 3b3c 6b5b 4a5b R*9a N*5a 9a9b+ 5b4b 9b6b 3c2b 6b5a N*5e 5a6b "
           "1a1b 5f5e 4b5b 6b5b 2b1a 5e5d B*5e",
       100000},  // about 19,000 needed
  };
  use_default_test_keys();
  MateSolver solver;
  for (const Case& c : cases) {
    std::istringstream words(c.moves);
    std::vector<std::string> moves;
    for (std::string w; words >> w;) moves.push_back(w);
    int side = BLACK;
    const Position p = position_after_usi(moves, &side);
    MateLimits limits = test_limits();
    limits.nodes = c.nodes;
    EXPECT_EQ(solver.solve(p, side, limits).status, MateStatus::NO_MATE) << c.name;
  }
}
}  // namespace
