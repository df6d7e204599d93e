/*
 * Runs parse_go over a table of lines and compares the request and the problem text with what each
 * row expects. The rows cover clocks, flags, limits, mixed blanks and tabs, and words that must be
 * skipped. The fields are compared one by one, so a failure shows which one differs, together with
 * the line that caused it.
 */
#include "usi/go_command.h"

#include <gtest/gtest.h>

namespace {
TEST(ParseGo, FieldsAndProblems) {
  struct Case {
    const char* line;
    GoRequest expected;
    const char* problems;
  };
  // Starts from a default GoRequest and changes only what `fill` sets, so a row also states that
  // its other fields keep their defaults.
  auto req = [](auto fill) {
    GoRequest r;
    fill(r);
    return r;
  };
  const Case cases[] = {
      {"go", GoRequest{}, ""},
      {"go btime 60000 wtime 50000 byoyomi 1000",
       req([](GoRequest& r) { r.btime = 60000, r.wtime = 50000, r.byoyomi = 1000; }), ""},
      {"go ponder btime 0 wtime 0 binc 1000 winc 2000",
       req([](GoRequest& r) { r.ponder = true, r.btime = 0, r.wtime = 0, r.binc = 1000, r.winc = 2000; }), ""},
      {"go infinite", req([](GoRequest& r) { r.infinite = true; }), ""},
      {"go movetime 500", req([](GoRequest& r) { r.movetime = 500; }), ""},
      {"go depth 7 nodes 100000", req([](GoRequest& r) { r.depth = 7, r.nodes = 100000; }), ""},
      {"go  btime   300\twtime 200", req([](GoRequest& r) { r.btime = 300, r.wtime = 200; }), ""},
      // Bad words are skipped and named; the rest still counts.
      {"go btime -5 wtime 100", req([](GoRequest& r) { r.wtime = 100; }), "btime, -5"},
      {"go btime x wtime 100", req([](GoRequest& r) { r.wtime = 100; }), "btime, x"},
      {"go wtime 99999999999999999999", GoRequest{}, "wtime, 99999999999999999999"},
      {"go byoyomi", GoRequest{}, "byoyomi"},
      {"go searchmoves 7g7f", GoRequest{}, "searchmoves, 7g7f"},
  };
  for (const Case& c : cases) {
    GoRequest r;
    // Starts non-empty to show that parse_go clears old text: a row expecting "" would fail if
    // "old" were left in place.
    std::string problems = "old";
    parse_go(c.line, &r, &problems);
    const GoRequest& e = c.expected;
    EXPECT_EQ(problems, c.problems) << c.line;
    EXPECT_EQ(r.btime, e.btime) << c.line;
    EXPECT_EQ(r.wtime, e.wtime) << c.line;
    EXPECT_EQ(r.binc, e.binc) << c.line;
    EXPECT_EQ(r.winc, e.winc) << c.line;
    EXPECT_EQ(r.byoyomi, e.byoyomi) << c.line;
    EXPECT_EQ(r.movetime, e.movetime) << c.line;
    EXPECT_EQ(r.depth, e.depth) << c.line;
    EXPECT_EQ(r.nodes, e.nodes) << c.line;
    EXPECT_EQ(r.infinite, e.infinite) << c.line;
    EXPECT_EQ(r.ponder, e.ponder) << c.line;
  }
}
}  // namespace
