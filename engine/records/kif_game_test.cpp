#include "records/kif_game.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "movegen/geometry.h"
#include "position/move_text.h"
#include "records/csa_game.h"
#include "records/text_encoding.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_keys.h"

namespace {
namespace fs = std::filesystem;

class KifGameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    init_geometry();
    use_default_test_keys();
  }
};

fs::path data_dir() { return fs::path(MURAVO_SOURCE_DIR) / "tests/data"; }

std::string usi_moves(const GameRecord& g) {
  std::string out;
  for (const Move& m : g.moves) out += std::string(out.empty() ? "" : " ") + move_to_usi(m);
  return out;
}

// Replaces every `from` in `text` with `to`.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// The KIF twins of fixture CSA games, written by another program: a Shift_JIS collection
// with CRLF and a UTF-8 file with a byte order mark. Each game reads move for move as
// its CSA record, with the same result, also with the other names of promoted pieces
// and of the king.
TEST_F(KifGameTest, FixtureTwinsReadAsTheirCsaGames) {
  struct Twin {
    const char* kif;
    std::vector<std::string> csa;
  };
  std::vector<Twin> twins = {{"kif/fs-fs-game-0001.kifu", {"games/fs-fs-game-0001.csa"}},
                             {"kif/gps-fs-games.kif", {}}};
  for (int i = 1; i <= 10; ++i)
    twins[1].csa.push_back("games/gps-fs-game-00" + std::string(i < 10 ? "0" : "") +
                           std::to_string(i) + ".csa");
  for (const Twin& twin : twins) {
    SCOPED_TRACE(twin.kif);
    const std::string bytes = file_text((data_dir() / twin.kif).string());
    const std::string utf8 = record_text_as_utf8(bytes);
    std::string renamed =
        replaced(replaced(replaced(utf8, "成銀", "全"), "成桂", "圭"), "成香", "杏");
    renamed = replaced(replaced(renamed, "龍", "竜"), "玉", "王");
    ASSERT_NE(renamed, utf8);
    for (const std::string& text : {bytes, renamed}) {
      std::vector<std::string> notes;
      const std::vector<GameRecord> games = read_kif_games(text, &notes);
      EXPECT_TRUE(notes.empty()) << notes.front();
      ASSERT_EQ(games.size(), twin.csa.size());
      for (size_t g = 0; g < games.size(); ++g) {
        std::vector<std::string> csa_notes;
        const std::vector<GameRecord> csa =
            read_csa_games(file_text((data_dir() / twin.csa[g]).string()), &csa_notes);
        ASSERT_EQ(csa.size(), 1u);
        EXPECT_EQ(usi_moves(games[g]), usi_moves(csa[0])) << twin.csa[g];
        EXPECT_EQ(games[g].winner, csa[0].winner) << twin.csa[g];
      }
    }
  }
}

constexpr const char* HEADER =
    "開始日時：2026/01/01\n手合割：平手\n手数----指手---------消費時間--\n";

// Move forms: the same square, drops with and without 打, promotion and its refusal.
TEST_F(KifGameTest, MoveForms) {
  struct Case {
    const char* moves;
    const char* usi;
  };
  const Case cases[] = {
      {"1 ７六歩(77)\n2 ３四歩(33)\n3 ２二角成(88)\n4 同　銀(31)\n5 ４五角打",
       "7g7f 3c3d 8h2b+ 3a2b B*4e"},
      {"1 ７六歩(77)\n2 ３四歩(33)\n3 ２二角不成(88)\n4 同銀(31)\n5 ４五角",
       "7g7f 3c3d 8h2b 3a2b B*4e"},
      {"   1 ７六歩(77)   ( 0:01/00:00:01)\n   2 ３四歩(33)   ( 0:02/00:00:02)+", "7g7f 3c3d"},
      {"1 76歩(77)\n2 3四歩(33)", "7g7f 3c3d"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.moves);
    std::vector<std::string> notes;
    const std::vector<GameRecord> games =
        read_kif_games(std::string(HEADER) + c.moves + "\n", &notes);
    EXPECT_TRUE(notes.empty()) << notes.front();
    ASSERT_EQ(games.size(), 1u);
    EXPECT_EQ(usi_moves(games[0]), c.usi);
  }
}

// End lines after 7g7f, with WHITE to move: who won.
TEST_F(KifGameTest, EndLinesGiveTheResult) {
  struct Case {
    const char* word;
    int winner;
  };
  const Case cases[] = {{"投了", BLACK},     {"詰み", BLACK},       {"切れ負け", BLACK},
                        {"反則負け", BLACK}, {"反則勝ち", WHITE},   {"入玉勝ち", WHITE},
                        {"中断", NO_WINNER}, {"千日手", NO_WINNER}, {"持将棋", NO_WINNER},
                        {"", NO_WINNER}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    std::vector<std::string> notes;
    const std::string text =
        std::string(HEADER) + "1 ７六歩(77)\n" + (*c.word ? std::string("2 ") + c.word + "\n" : "");
    const std::vector<GameRecord> games = read_kif_games(text, &notes);
    EXPECT_TRUE(notes.empty()) << notes.front();
    ASSERT_EQ(games.size(), 1u);
    EXPECT_EQ(games[0].winner, c.winner);
  }
}

// A file's games: comments and branches are passed over, a header after a game's moves
// starts the next game, and games that are not even games from the start are skipped.
TEST_F(KifGameTest, CollectionsBranchesAndSkippedGames) {
  const std::string text = std::string("\xEF\xBB\xBF") + "# written by hand\r\n" + HEADER +
                           "*opening comment\r\n"
                           "1 ７六歩(77)\r\n"
                           "2 ３四歩(33)\r\n"
                           "3 投了\r\n"
                           "まで2手で後手の勝ち\r\n"
                           "\r\n"
                           "変化：2手\r\n"
                           "2 ８四歩(83)\r\n"
                           "3 ２六歩(27)\r\n"
                           "先手：second game\r\n"  // line 14
                           "手合割：香落ち\r\n"
                           "1 ３四歩(33)\r\n"
                           "開始日時：third game\r\n"
                           "後手の持駒：なし\r\n"  // line 18
                           "1 ７六歩(77)\r\n"
                           "手合割：平手\r\n"
                           "1 ２六歩(27)\r\n";
  std::vector<std::string> notes;
  const std::vector<GameRecord> games = read_kif_games(text, &notes);
  ASSERT_EQ(games.size(), 2u);
  EXPECT_EQ(usi_moves(games[0]), "7g7f 3c3d");
  EXPECT_EQ(games[0].winner, WHITE);
  EXPECT_EQ(usi_moves(games[1]), "2g2f");
  ASSERT_EQ(notes.size(), 2u);
  EXPECT_EQ(notes[0], "line 15: handicap '香落ち' (only even games are read); game skipped");
  EXPECT_TRUE(notes[1].starts_with("line 18: pieces in hand")) << notes[1];
}

// A bad move line cuts its game there, naming the line; the moves before it stay and
// the game has no winner.
TEST_F(KifGameTest, BadMovesCutTheGameWithTheirLine) {
  struct Case {
    const char* moves;
    size_t kept;
    const char* note;
  };
  const Case cases[] = {
      {"1 ７六歩(77)\n2 ３四飛(33)\n3 投了", 1, "line 5: unreadable move '2 ３四飛(33)'"},
      {"1 ７五歩(77)", 0, "line 4: illegal move '1 ７五歩(77)'"},
      {"1 ７六歩(77)\n3 ２六歩(27)", 1, "line 5: move number 3 where 2 was due"},
      {"1 同　歩(77)", 0, "line 4: unreadable move"},
      {"1 ７六と(77)", 0, "line 4: unreadable move"},
      {"1 ７六歩成(77)", 0, "line 4: illegal move"},
      {"1 ５八金成(49)", 0, "line 4: unreadable move"},
      {"1 ５五玉打", 0, "line 4: unreadable move"},
      {"1 ５五歩打", 0, "line 4: illegal move"},
      {"1 ７六歩(7", 0, "line 4: illegal move"},
      {"1 ７六歩(77)\n2 ３四歩(33)\n3 ７五歩(76)\n4 同　歩(34)", 3,
       "line 7: illegal move '4 同　歩(34)'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.moves);
    std::vector<std::string> notes;
    const std::vector<GameRecord> games =
        read_kif_games(std::string(HEADER) + c.moves + "\n", &notes);
    ASSERT_EQ(games.size(), c.kept > 0 ? 1u : 0u);
    if (c.kept > 0) {
      EXPECT_EQ(games[0].moves.size(), c.kept);
      EXPECT_EQ(games[0].winner, NO_WINNER);
    }
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_TRUE(notes[0].starts_with(c.note)) << notes[0];
  }
}

// Shift_JIS: the characters records use come out as UTF-8; an unknown or broken
// character becomes one U+FFFD and never swallows the line break after it.
TEST(TextEncoding, ShiftJisToUtf8) {
  struct Case {
    std::string bytes, utf8;
  };
  const Case cases[] = {
      {"\x82\x50\x8E\x4F\x95\xE0\x93\xAF\x81\x40\x8B\xE2\x91\xC5", "１三歩同　銀打"},
      {"\x8E\xE8\x8D\x87\x8A\x84\x81\x46\x95\xBD\x8E\xE8", "手合割：平手"},
      {"\x93\x8A\x97\xB9\x82\xDD\x82\xAF\x82\xBF", "投了みけち"},
      {"\x88\x9F\x0A\x8B",
       "\xEF\xBF\xBD\n\xEF\xBF\xBD"},  // a kanji outside the table; a lead byte at the end
      {"\x81\x0A"
       "A\xB1",
       "\xEF\xBF\xBD\nA\xEF\xBF\xBD"},     // a lead byte before a line feed; half-width kana
      {"\xEF\xBB\xBF\xE6\xAD\xA9", "歩"},  // UTF-8 with a byte order mark
      {"歩\xE6\xAD", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // broken UTF-8 is read as Shift_JIS
  };
  for (const Case& c : cases) EXPECT_EQ(record_text_as_utf8(c.bytes), c.utf8);
  EXPECT_TRUE(is_utf8("歩 and ascii"));
  for (const char* bad : {"\xC0\xAF", "\xED\xA0\x80", "\xF5\x80\x80\x80", "\xE6\xAD"})
    EXPECT_FALSE(is_utf8(bad));
}
}  // namespace
