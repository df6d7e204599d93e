// muravo-tools search, driven as a program.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"
#include "tests/support/tool_run.h"

namespace {
// getline drops the newline and adds no empty entry for text that ends in one, so back() is the
// last line printed: "a\nb\n" gives {"a", "b"}.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// "bestmove MOVE score S nodes N" with a USI move text.
bool is_result_line(const std::string& line) {
  std::istringstream in(line);
  std::string word, move, score_word, nodes_word;
  long score = 0, nodes = -1;
  in >> word >> move >> score_word >> score >> nodes_word >> nodes;
  // Four characters such as "7g7f", or five when a '+' follows, as in "8h2b+". The length is
  // tested first, so the indexes below stay inside the string. The six letters of "resign" match
  // neither this form nor the drop.
  const bool board_move = (move.size() == 4 || (move.size() == 5 && move[4] == '+')) &&
                          move[0] >= '1' && move[0] <= '9' && move[1] >= 'a' && move[1] <= 'i' &&
                          move[2] >= '1' && move[2] <= '9' && move[3] >= 'a' && move[3] <= 'i';
  const bool drop = move.size() == 4 && std::string("PLNSGBR").find(move[0]) != std::string::npos &&
                    move[1] == '*' && move[2] >= '1' && move[2] <= '9' && move[3] >= 'a' &&
                    move[3] <= 'i';
  // The stream must be tested before peek(): reading the node count up to the end of the line
  // already sets eofbit, and a peek() after that sets failbit. A trailing space or extra word
  // makes peek() return a character, and the line is refused.
  return in && in.peek() == EOF && word == "bestmove" && (board_move || drop) &&
         score_word == "score" && nodes_word == "nodes" && nodes >= 0;
}

TEST(SearchTool, PrintsTheSearchAndItsResultTheSameWayEveryRun) {
  TempDir dir;
  const ToolRun first = run_tools(dir, "search 4 7g7f 3c3d");
  ASSERT_EQ(first.status, 0) << first.err;
  const std::vector<std::string> lines = lines_of(first.out);
  // At least four lines, so that size() - 3 cannot wrap around and the depth 4 line is a different
  // one from lines[0].
  ASSERT_GE(lines.size(), 4u);
  EXPECT_TRUE(is_result_line(lines.back())) << lines.back();
  EXPECT_EQ(lines[0].rfind("info depth 3 score cp ", 0), 0u) << lines[0];
  EXPECT_NE(lines[0].find(" info string "), std::string::npos) << lines[0];
  EXPECT_EQ(lines[lines.size() - 3].rfind("info depth 4 score cp ", 0), 0u);
  EXPECT_NE(lines[lines.size() - 3].find(" pv "), std::string::npos);
  EXPECT_EQ(lines[lines.size() - 2].rfind("time=", 0), 0u);

  // Quiet: the result line only, and the same result again.
  const ToolRun quiet = run_tools(dir, "search 4 --quiet 7g7f 3c3d");
  ASSERT_EQ(quiet.status, 0) << quiet.err;
  EXPECT_EQ(quiet.out, lines.back() + "\n");
}

TEST(SearchTool, ResignsWhenNoIterationRuns) {
  TempDir dir;
  const ToolRun r = run_tools(dir, "search 0 --quiet");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "bestmove resign score -99999999 nodes 0\n");  // no iteration below 3 plies
}

// Status 2 is the tool's answer to bad arguments, while a weights file that fails to load gives 1,
// so the last check asks just for non-zero. "31" is one above the depth limit; "-1" parses as a
// number and then fails the range test.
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
  for (const auto& c : cases) {
    const ToolRun r = run_tools(dir, c.arguments);
    EXPECT_EQ(r.status, 2) << c.arguments;
    EXPECT_EQ(r.out, "") << c.arguments;
    EXPECT_NE(r.err.find(c.named), std::string::npos) << c.arguments << ": " << r.err;
  }
  EXPECT_EQ(run_tools(dir, "search").status, 2);
  // A legal move the generators leave out (the unpromoted bishop exchange) is no bad word.
  const ToolRun unpromoted = run_tools(dir, "search 3 --quiet 7g7f 3c3d 8h2b 3a2b");
  EXPECT_EQ(unpromoted.status, 0) << unpromoted.err;
  EXPECT_NE(run_tools(dir, "search 3 --fv \"" + dir.file("missing.bin") + "\"").status, 0);
}
}  // namespace
