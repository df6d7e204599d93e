/*
 * Drives the perft command as a child process and checks its exit status, its standard output and
 * its error text. The fixture's run overwrites out_ and err_ each time, so a check sees the latest
 * run only and must copy earlier output it wants to compare. Pinned node totals make a change in
 * the counted moves show up as a different number.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>

#include "tests/support/temp_dir.h"
#include "tests/support/tool_run.h"

namespace {
class PerftTool : public ::testing::Test {
 protected:
  // Runs `muravo-tools perft ARGS`; returns the exit status, fills out_ and err_.
  int run(const std::string& args) {
    ToolRun r = run_tools(temp_, "perft " + args);
    out_ = std::move(r.out);
    err_ = std::move(r.err);
    return r.status;
  }
  // True when `text` is `moves` lines "MOVE: COUNT" (board-move USI text) then `last`.
  static bool is_divide(const std::string& text, int moves, const std::string& last) {
    std::istringstream in(text);
    std::string line;
    for (int i = 0; i < moves; ++i) {
      if (!std::getline(in, line)) return false;
      const size_t colon = line.find(": ");
      // The move before the colon has 4 characters, as in 7g7f, or 5 with a promotion sign, as in
      // 8h2b+. A missing separator gives npos, which is above 5 and so fails too. The count must
      // be non-empty and all digits.
      if (colon < 4 || colon > 5 || colon + 2 == line.size() ||
          line.find_first_not_of("0123456789", colon + 2) != std::string::npos)
        return false;
    }
    // The final getline has to fail, so that extra output after the total is rejected.
    return std::getline(in, line) && line == last && !std::getline(in, line);
  }
  TempDir temp_;
  std::string out_, err_;
};

TEST_F(PerftTool, PrintsOneLinePerRootMoveThenTheTotal) {
  ASSERT_EQ(run("2 7g7f"), 0) << err_;
  // Depth counts from the position after 7g7f: 30 replies for White, whose counts add up to 1080.
  EXPECT_TRUE(is_divide(out_, 30, "nodes 1080")) << out_;
  EXPECT_NE(err_.find("nodes/s"), std::string::npos) << err_;

  const std::string plain = out_;
  ASSERT_EQ(run("2 --check 7g7f"), 0) << err_;
  // Checking may add work but must leave standard output unchanged.
  EXPECT_EQ(out_, plain);

  ASSERT_EQ(run("3"), 0);
  EXPECT_NE(out_.find("nodes 25440\n"), std::string::npos);
  // Same depth as above, with 30 more sequences from the non-promoting forms that the default
  // count leaves out.
  ASSERT_EQ(run("3 --all-forms"), 0);
  EXPECT_NE(out_.find("nodes 25470\n"), std::string::npos);
  ASSERT_EQ(run("1 --sfen 'l6nl/5+P1gk/2np1S3/p1p4Pp/3P2Sp1/1PPb2P1P/P5GS1/R8/LN4bKL w GR5pnsg 1'"),
            0);
  EXPECT_NE(out_.find("nodes 198\n"), std::string::npos);
}

TEST_F(PerftTool, RefusesBadArgumentsAndMoves) {
  EXPECT_EQ(run(""), 2);
  EXPECT_EQ(run("0"), 2);
  EXPECT_EQ(run("17"), 2);
  EXPECT_EQ(run("3x"), 2);
  EXPECT_EQ(run("2 --sfen"), 2);
  EXPECT_EQ(run("2 --sfen 'not a position'"), 2);
  EXPECT_EQ(run("2 --keys " + temp_.file("missing.bin")), 2);
  EXPECT_EQ(run("2 7g7f 7g7f"), 2);
  EXPECT_NE(err_.find("'7g7f'"), std::string::npos) << err_;
  // A refused move must leave standard output empty, so no partial count is printed.
  EXPECT_EQ(out_, "");
  // A legal move the generators leave out is played on the way in either count.
  EXPECT_EQ(run("2 7g7f 3c3d 8h2b"), 0) << err_;
  EXPECT_EQ(run("2 --all-forms 7g7f 3c3d 8h2b"), 0) << err_;
  EXPECT_EQ(run("2 7g7f 3c3d 8h2b 3a2b 2b3a"), 2);  // the captured bishop is gone
  EXPECT_NE(err_.find("'2b3a'"), std::string::npos) << err_;
  EXPECT_EQ(run("2 7g7f zz"), 2);
  EXPECT_NE(err_.find("'zz'"), std::string::npos) << err_;
}
}  // namespace
