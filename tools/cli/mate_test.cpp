// muravo-tools mate, driven as a program.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "tests/support/temp_dir.h"
#include "tests/support/tool_run.h"

namespace {
TEST(MateTool, SolvesOnePositionAndAFile) {
  TempDir dir;
  // The gold dropped on 1b is guarded by the pawn on 1c and covers 2a and 2b, so the cornered king
  // has no escape: mate in one move.
  const ToolRun one = run_tools(dir, "mate --hash 4 --sfen '8k/9/8P/9/9/9/9/9/K8 b G 1'");
  ASSERT_EQ(one.status, 0) << one.err;
  EXPECT_TRUE(one.out.starts_with("mate 1\nline G*1b\nnodes ")) << one.out;

  std::ofstream(dir.file("positions.txt")) << "# two positions\n"
                                              "sfen 8k/9/8P/9/9/9/9/9/K8 b G 1 # mate 1\n"
                                              "startpos moves 7g7f # nomate\n";
  const ToolRun file = run_tools(dir, "mate --hash 4 --file " + dir.file("positions.txt"));
  ASSERT_EQ(file.status, 0) << file.err;
  EXPECT_NE(file.out.find("2\tmate 1\tknown 1\t"), std::string::npos) << file.out;
  EXPECT_NE(file.out.find("3\tnomate\tknown nomate\t"), std::string::npos) << file.out;
  EXPECT_NE(file.out.find("total: positions 2 mate 1 nomate 1 unknown 0"), std::string::npos) << file.out;
}

TEST(MateTool, RejectsBadArguments) {
  TempDir dir;
  // In order: a value that is no number, an unreadable SFEN, a second 7g7f when it is White's turn
  // and the pawn has already gone, and --sfen given together with moves.
  for (const char* args : {"mate --nodes x 7g7f", "mate --sfen 'not a position'", "mate 7g7f 7g7f",
                           "mate --sfen '8k/9/9/9/9/9/9/9/K8 b - 1' 7g7f"}) {
    const ToolRun r = run_tools(dir, args);
    EXPECT_EQ(r.status, 2) << args;
    EXPECT_FALSE(r.err.empty()) << args;
  }
}
}  // namespace
