/*
 * Checks read_csa_games from the outside, with whole games from fixture files and with short texts
 * that each exercise one rule. A text goes in, and the returned games are compared with the
 * expected moves, winners and notes. Notes matter as much as games, because a skipped or cut game
 * shows up there. For mates, the fixture test also replays the returned moves to reach the final
 * position.
 */
#include "records/csa_game.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "movegen/geometry.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_keys.h"

namespace {
class CsaGameTest : public ::testing::Test {
 protected:
  // The reader sets up a start position on construction and tests moves for legality, so both
  // tables must be ready before a test calls it.
  void SetUp() override {
    init_geometry();
    use_default_test_keys();
  }
};

// The fixture games: every move is read, and the result follows the ending.
TEST_F(CsaGameTest, ReadsEveryFixtureGame) {
  const std::filesystem::path dir = std::filesystem::path(MURAVO_SOURCE_DIR) / "tests/data/games";
  int files = 0;
  for (const auto& item : std::filesystem::directory_iterator(dir)) {
    if (item.path().extension() != ".csa") continue;
    ++files;
    SCOPED_TRACE(item.path().filename().string());
    const std::string text = file_text(item.path().string());
    std::vector<std::string> notes;
    const std::vector<GameRecord> games = read_csa_games(text, &notes);
    // The streamed text is evaluated only when the check fails, so front() is not called on an
    // empty vector.
    EXPECT_TRUE(notes.empty()) << notes.front();
    ASSERT_EQ(games.size(), 1u);
    // Counted independently of the reader. A lone + or - naming the side to move is shorter than 7
    // characters and stays out.
    size_t move_lines = 0;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
      move_lines += line.size() >= 7 && (line[0] == '+' || line[0] == '-');
    EXPECT_EQ(games[0].moves.size(), move_lines);
    // BLACK moves first, so 5 moves end at index 4, and 4 % 2 = 0 is BLACK. The subtraction cannot
    // wrap, since games without moves are not returned.
    const int last_mover = static_cast<int>((games[0].moves.size() - 1) % 2);
    // Mate, resignation and time-out: the side to move lost.
    EXPECT_EQ(games[0].winner, last_mover);
    const bool mate = text.find("%TSUMI") != std::string::npos;
    if (mate) {
      GameReplay r;
      start_replay(&r);
      for (const Move& m : games[0].moves) ASSERT_TRUE(replay_move(&r, m));
      EXPECT_TRUE(side_to_move_is_mated(r));
      // Without the ending the mate itself decides.
      std::string unended = text;
      // With the word gone `ended` stays false, so GameList::keep looks for the mate itself.
      unended.erase(unended.find("%TSUMI"), 6);
      const std::vector<GameRecord> again = read_csa_games(unended, &notes);
      ASSERT_EQ(again.size(), 1u);
      EXPECT_EQ(again[0].winner, last_mover);
    }
  }
  // Without this count, a directory with no matching files would pass unchecked.
  EXPECT_EQ(files, 30);
}

// Cells are three characters wide, starting after the row label: -HI in P2 is cell 1, stored at
// square 9 + 1 = 10.
constexpr const char* START_ROWS =
    "P1-KY-KE-GI-KI-OU-KI-GI-KE-KY\n"
    "P2 * -HI *  *  *  *  * -KA * \n"
    "P3-FU-FU-FU-FU-FU-FU-FU-FU-FU\n"
    "P4 *  *  *  *  *  *  *  *  * \n"
    "P5 *  *  *  *  *  *  *  *  * \n"
    "P6 *  *  *  *  *  *  *  *  * \n"
    "P7+FU+FU+FU+FU+FU+FU+FU+FU+FU\n"
    "P8 * +KA *  *  *  *  * +HI * \n"
    "P9+KY+KE+GI+KI+OU+KI+GI+KE+KY\n";

TEST_F(CsaGameTest, GamesEndingsAndCuts) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<int> move_counts;  // per game read
    std::vector<int> winners;
    int notes;
  };
  // A failed setup gives one note however many moves follow, and a game cut before its first move
  // leaves a note but no entry in the vectors. %KACHI after 3 moves makes WHITE, then to move, the
  // winner, while %+ILLEGAL_ACTION gives WHITE the win whoever is to move.
  const Case cases[] = {
      {"statements joined by commas, CRLF", "V2.2\r\nPI\r\n+\r\n+7776FU,T3\r\n-3334FU,T1\r\n%TORYO\r\n",
       {2}, {WHITE}, 0},
      {"board rows", std::string(START_ROWS) + "P+\nP-\n+\n+7776FU\n-3334FU\n+8822UM\n%KACHI\n", {3}, {WHITE}, 0},
      {"two games", "PI\n+\n+2726FU\n%TORYO\n/\nPI\n+\n+7776FU\n-8384FU\n%SENNICHITE\n", {1, 2},
       {BLACK, NO_WINNER}, 0},
      {"handicap", "PI82HI\n+\n+7776FU\n", {}, {}, 1},
      {"white first", "PI\n-\n-3334FU\n", {}, {}, 1},
      {"pieces in hand", "PI\nP+00FU\n+\n+7776FU\n", {}, {}, 1},
      {"other board", std::string(START_ROWS).replace(3, 2, "NY") + "+\n+7776FU\n", {}, {}, 1},
      {"illegal move cuts", "PI\n+\n+7776FU\n-3334FU\n+7775FU\n-8384FU\n%TORYO\n", {2}, {NO_WINNER}, 1},
      {"wrong side", "PI\n+\n+7776FU\n+2726FU\n", {1}, {NO_WINNER}, 1},
      {"piece name mismatch", "PI\n+\n+7776GI\n", {}, {}, 1},
      {"unreadable move", "PI\n+\n+7776FU\n-33X4FU\n", {1}, {NO_WINNER}, 1},
      {"promotion name on a board piece", "PI\n+\n+7776FU\n-3334FU\n+8822UM\n-3122GI\n+0055KA\n",
       {5}, {NO_WINNER}, 0},
      {"ending after the last move decides", "PI\n+\n+7776FU\n%+ILLEGAL_ACTION\n/\nPI\n+\n+7776FU\n"
                                             "%-ILLEGAL_ACTION\n", {1, 1}, {WHITE, BLACK}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> notes;
    const std::vector<GameRecord> games = read_csa_games(c.text, &notes);
    // Has to end the test on a mismatch, because the loop below uses the game index in both
    // expected vectors.
    ASSERT_EQ(games.size(), c.move_counts.size());
    for (size_t i = 0; i < games.size(); ++i) {
      EXPECT_EQ(static_cast<int>(games[i].moves.size()), c.move_counts[i]);
      EXPECT_EQ(games[i].winner, c.winners[i]);
    }
    EXPECT_EQ(static_cast<int>(notes.size()), c.notes);
  }
}

TEST_F(CsaGameTest, MovesCarryPieceAndPromotion) {
  std::vector<std::string> notes;
  const std::vector<GameRecord> games =
      read_csa_games("PI\n+\n+7776FU\n-3334FU\n+8822UM\n-4132KI\n+2233UM\n-2133KE\n+0055KA\n", &notes);
  ASSERT_EQ(games.size(), 1u);
  EXPECT_TRUE(notes.empty());
  const std::vector<Move>& m = games[0].moves;
  ASSERT_EQ(m.size(), 7u);
  // Squares run along the ranks from file 9: 8h is 7 * 9 + 1 = 64 and 2b is 9 + 7 = 16.
  EXPECT_EQ(m[2].from, 64);
  EXPECT_EQ(m[2].to, 16);
  // The record names the piece after the move, UM, but the stored piece is the one that stood on
  // the origin square.
  EXPECT_EQ(m[2].piece, KA);
  EXPECT_EQ(m[2].promote, 1);
  EXPECT_EQ(m[4].piece, UM);  // an already promoted piece does not promote again
  EXPECT_EQ(m[4].promote, 0);
  EXPECT_EQ(m[5].piece, -KE);
  // A drop has no origin square, so `from` holds the negated piece type.
  EXPECT_EQ(m[6].from, -KA);
  EXPECT_EQ(m[6].to, 40);
}
}  // namespace
