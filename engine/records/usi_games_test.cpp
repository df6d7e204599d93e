/*
 * Feeds one eleven-line text to read_usi_games and checks the games kept, their winners and the
 * notes. The text mixes plain and labelled lines with comments, blanks and faulty games.
 */
#include "records/usi_games.h"

#include <gtest/gtest.h>

#include "movegen/geometry.h"
#include "tests/support/test_keys.h"

namespace {
TEST(UsiGames, ReadsPlainAndLabelledLines) {
  init_geometry();
  use_default_test_keys();
  const char* text =
      "# comment\n"
      "7g7f 3c3d 2g2f\n"
      "\n"
      "position startpos moves 7g7f 8c8d\r\n"
      "1\t2g2f 8c8d 2f2e\t0 10 20 30\n"
      "-1\t7g7f 3c3d 8h2b+ 3a2b B*4e\t0 0 0 0 0 0\n"
      "0\t5g5f\t0 0\n"
      "x\t7g7f\t0 0\n"         // bad result: skipped
      "7g7f 7g7f 2g2f\n"       // illegal second move: cut
      "1\t7g7f zz\t0 0 0\n"    // unreadable move: cut, result dropped
      "startpos\n";            // no moves: left out
  std::vector<std::string> notes;
  const std::vector<GameRecord> games = read_usi_games(text, &notes);
  struct Expected {
    size_t moves;
    int winner;
  };
  const Expected expected[] = {{3, NO_WINNER}, {2, NO_WINNER}, {3, BLACK}, {5, WHITE},
                               {1, NO_WINNER}, {1, NO_WINNER}, {1, NO_WINNER}};
  ASSERT_EQ(games.size(), std::size(expected));
  for (size_t i = 0; i < games.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(games[i].moves.size(), expected[i].moves);
    EXPECT_EQ(games[i].winner, expected[i].winner);
  }
  EXPECT_EQ(games[3].moves[2].promote, 1);
  EXPECT_EQ(games[3].moves[4].from, -KA);
  ASSERT_EQ(notes.size(), 3u);
  EXPECT_EQ(notes[0].rfind("line 8:", 0), 0u) << notes[0];
}
}  // namespace
