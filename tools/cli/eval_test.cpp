// muravo-tools eval, driven as a program.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/temp_dir.h"
#include "tests/support/tool_run.h"

namespace {
// One zero weight file serves every case: the evaluation is then 32 x material
// from the side to move's point of view.
TEST(EvalToolSlow, PrintsTheTermsAndRejectsBadInput) {
  TempDir dir;
  const std::string fv = dir.file("fv.bin"), keys = dir.file("hashv.bin");
  ASSERT_EQ(run_tools(dir, "make-keys \"" + keys + "\"").status, 0);
  ASSERT_EQ(run_tools(dir, "make-fv \"" + fv + "\" --zero").status, 0);
  const std::string data = "--fv \"" + fv + "\" --keys \"" + keys + "\" ";

  // BLACK's bishop takes and promotes: 1138 + 258 ahead, WHITE to move.
  ToolRun r = run_tools(dir, "eval " + data + "7g7f 3c3d 8h2b+");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "side_to_move white\nmaterial 1396\npositional 0\nking_area 0\nevaluation -44672\n");

  // The same capture without promotion, which the generators leave out: legal.
  r = run_tools(dir, "eval " + data + "7g7f 3c3d 8h2b 3a2b");
  EXPECT_EQ(r.status, 0) << r.err;

  r = run_tools(dir, "eval " + data + "7g7f 3c3x");
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("'3c3x'"), std::string::npos) << r.err;

  r = run_tools(dir, "eval " + data + "7g7f 7g7f");
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("move 2 '7g7f'"), std::string::npos) << r.err;

  r = run_tools(dir, "eval --fv \"" + dir.file("missing.bin") + "\" --keys \"" + keys + "\"");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("missing.bin"), std::string::npos) << r.err;
  EXPECT_TRUE(r.out.empty());
}
}  // namespace
