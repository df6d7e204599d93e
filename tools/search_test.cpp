// muravo-tools search, driven as a program.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"
#include "tests/support/tool_run.h"

namespace {
// std::getline drops each line feed and yields no extra empty line after a final one, so back() is
// the last line printed.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(SearchTool, PrintsTheSearchAndItsResultTheSameWayEveryRun) {
  TempDir dir;
  const ToolRun first = run_tools(dir, "search 4 7g7f 3c3d");
  ASSERT_EQ(first.status, 0) << first.err;
  const std::vector<std::string> lines = lines_of(first.out);
  // Stops the test here if output is short, since the checks below index back to size() - 3.
  ASSERT_GE(lines.size(), 4u);
  // A board move with optional "+", or a drop such as "P*5e". regex_match must cover the whole
  // line, so "bestmove resign" fails.
  const std::regex bestmove("bestmove ([1-9][a-i][1-9][a-i]\\+?|[PLNSGBR]\\*[1-9][a-i]) score -?\\d+ nodes \\d+");
  EXPECT_TRUE(std::regex_match(lines.back(), bestmove)) << lines.back();
  // rfind with position 0 can match only at the start, which makes this a prefix test.
  EXPECT_EQ(lines[0].rfind("info depth 3 score cp ", 0), 0u) << lines[0];
  EXPECT_NE(lines[0].find(" info string "), std::string::npos) << lines[0];
  EXPECT_EQ(lines[lines.size() - 3].rfind("info depth 4 score cp ", 0), 0u);
  EXPECT_NE(lines[lines.size() - 3].find(" pv "), std::string::npos);
  EXPECT_EQ(lines[lines.size() - 2].rfind("time=", 0), 0u);

  // Quiet: the result line only, and the same result again.
  const ToolRun quiet = run_tools(dir, "search 4 --quiet 7g7f 3c3d");
  ASSERT_EQ(quiet.status, 0) << quiet.err;
  // Compares move, score and node count with the first run. The "time=" line is a separate one, so
  // varying timings cannot break the equality.
  EXPECT_EQ(quiet.out, lines.back() + "\n");
}

TEST(SearchTool, ResignsWhenNoIterationRuns) {
  TempDir dir;
  const ToolRun r = run_tools(dir, "search 0 --quiet");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "bestmove resign score -99999999 nodes 0\n");  // no iteration below 3 plies
}

TEST(SearchTool, RefusesBadWordsNamingThem) {
  TempDir dir;
  const struct {
    const char* arguments;
    const char* named;
  } cases[] = {
      {"search 3 7g7f 7g7f", "'7g7f'"},  // not a move of the position
      {"search 3 7g7f 3c3x", "'3c3x'"},  // not a move at all
      {"search 3 --depth", "'--depth'"},
      {"search x3", "'x3'"},
      {"search 31", "'31'"},
      {"search -1", "'-1'"},
  };
  // Each refusal must exit with 2, print nothing to stdout and quote the offending word on stderr.
  // Depth 0 is accepted in the test above, while -1 and 31 are refused here.
  for (const auto& c : cases) {
    const ToolRun r = run_tools(dir, c.arguments);
    EXPECT_EQ(r.status, 2) << c.arguments;
    EXPECT_EQ(r.out, "") << c.arguments;
    EXPECT_NE(r.err.find(c.named), std::string::npos) << c.arguments << ": " << r.err;
  }
  EXPECT_EQ(run_tools(dir, "search").status, 2);
  // Any nonzero status passes for a missing weight file, unlike the exact 2 for a missing depth.
  EXPECT_NE(run_tools(dir, "search 3 --fv \"" + dir.file("missing.bin") + "\"").status, 0);
}
}  // namespace
