#include "game/text_book.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "game/book.h"
#include "game/book_conversion.h"
#include "movegen/geometry.h"
#include "position/make_move.h"
#include "position/move_text.h"
#include "position/sfen.h"
#include "position/start_position.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_keys.h"

namespace {
constexpr const char* START = "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b -";
constexpr const char* AFTER_7G7F =
    "lnsgkgsnl/1r5b1/ppppppppp/9/9/2P6/PP1PPPPPP/1B5R1/LNSGKGSNL w -";

class TextBookTest : public ::testing::Test {
 protected:
  void SetUp() override {
    init_geometry();
    use_default_test_keys();
  }
  void TearDown() override {
    clear_text_book();
    const std::vector<BookEntry> none[2];
    replace_book(none);
  }
  // Loads `text` as the engine's text book.
  bool load(const std::string& text) {
    std::ofstream(temp_.file("book.db"), std::ios::binary) << text;
    return load_text_book_file(temp_.file("book.db").c_str());
  }
  TempDir temp_;
};

std::string usi(const Move& m) { return m.from == MOVE_NONE ? "none" : move_to_usi(m); }

Position position_of(const char* sfen) {
  Position p;
  int side;
  EXPECT_TRUE(parse_sfen(sfen, p, &side, nullptr));
  return p;
}

// Every kind of bad line is named with its line number and leaves out only what it
// concerns; comments, CRLF and short move lines are fine.
TEST_F(TextBookTest, BadLinesAreNamedAndTheRestIsRead) {
  const std::string text = std::string("#YANEURAOU-DB2016 1.00\r\n") +
                           "7g7f none 0 0 1\n"  // 2: no position yet
                           "// a comment\n"     // 3
                           "sfen " +
                           START +
                           " 1\r\n"                            // 4
                           "7g7f 3c3d 10 20 30 extra words\n"  // 5: fields after COUNT ignored
                           "2g2f\n"                            // 6: PONDER .. COUNT missing
                           "7g7e none 0 0 1\n"                 // 7: illegal
                           "5g5f none x 0 1\n"                 // 8: bad VALUE
                           "6g6f none 0 0 -1\n"                // 9: negative COUNT
                           "7g7f none 0 0 5\n"                 // 10: again
                           "1g1f 7g7f 0 0 1\n"                 // 11: ponder not legal
                           "sfen 9/9/9 b - 1\n"                // 12: bad position
                           "7g7f none 0 0 1\n"                 // 13: skipped quietly
                           "sfen " +
                           START +
                           " 0\n"  // 14: bad ply
                           "sfen " +
                           AFTER_7G7F +
                           "\n"                  // 15: no ply is fine
                           "3c3d none -5 0 2\n"  // 16
                           "sfen " +
                           START +
                           " 9\n"                // 17: the start again
                           "9g9f none 0 0 1\n";  // 18
  std::vector<std::string> notes;
  const std::vector<TextBookPosition> positions = read_text_book(text, &notes);
  const std::vector<std::string> expected_notes = {
      "line 2: a move line without a position before it; skipped",
      "line 7: '7g7e' is not a legal move in the position of line 4; skipped",
      "line 8: VALUE, DEPTH and COUNT must be whole numbers (COUNT not negative); move skipped",
      "line 9: VALUE, DEPTH and COUNT must be whole numbers (COUNT not negative); move skipped",
      "line 10: '7g7f' again for the position of line 4; the first one is kept",
      "line 11: ponder move '7g7f' is not legal after 1g1f; none kept",
  };
  ASSERT_GE(notes.size(), expected_notes.size() + 2);
  for (size_t i = 0; i < expected_notes.size(); ++i) EXPECT_EQ(notes[i], expected_notes[i]);
  EXPECT_TRUE(notes[6].starts_with("line 12: bad position")) << notes[6];
  EXPECT_TRUE(notes[7].starts_with("line 14: the ply '0'")) << notes[7];
  EXPECT_EQ(notes.size(), 8u);

  ASSERT_EQ(positions.size(), 2u);
  EXPECT_EQ(positions[0].ply, 1);
  struct Expected {
    const char* move;
    const char* ponder;
    int value, depth;
    int64_t count;
  };
  const Expected start[] = {{"7g7f", "3c3d", 10, 20, 30},
                            {"2g2f", "none", 0, 0, 0},
                            {"1g1f", "none", 0, 0, 1},
                            {"9g9f", "none", 0, 0, 1}};
  ASSERT_EQ(positions[0].moves.size(), std::size(start));
  for (size_t i = 0; i < std::size(start); ++i) {
    const TextBookMove& m = positions[0].moves[i];
    EXPECT_EQ(usi(m.move), start[i].move);
    EXPECT_EQ(usi(m.ponder), start[i].ponder);
    EXPECT_EQ(m.value, start[i].value);
    EXPECT_EQ(m.depth, start[i].depth);
    EXPECT_EQ(m.count, start[i].count);
  }
  EXPECT_EQ(positions[1].side, WHITE);
  ASSERT_EQ(positions[1].moves.size(), 1u);
  EXPECT_EQ(positions[1].moves[0].value, -5);

  // Written and read again: the same book, positions sorted by SFEN.
  std::vector<std::string> again_notes;
  const std::string written = write_text_book(positions);
  EXPECT_TRUE(written.starts_with("#YANEURAOU-DB2016 1.00\nsfen ")) << written;
  const std::vector<TextBookPosition> again = read_text_book(written, &again_notes);
  EXPECT_TRUE(again_notes.empty()) << again_notes.front();
  EXPECT_EQ(write_text_book(again), written);
  ASSERT_EQ(again.size(), 2u);
  EXPECT_EQ(again[0].moves.size() + again[1].moves.size(), 5u);

  // Without the header the lines still count, and the header's absence is named.
  notes.clear();
  EXPECT_EQ(read_text_book(std::string("sfen ") + START + " 1\n7g7f\n", &notes).size(), 1u);
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0], "line 1: the header '#YANEURAOU-DB2016 1.00' is missing");
  EXPECT_TRUE(is_text_book("\xEF\xBB\xBF#YANEURAOU-DB2016 1.00\n"));
  EXPECT_FALSE(is_text_book(std::string("\0\0#YANEURAOU-DB2016", 19)));
}

// The engine's choice: the highest count, then the highest value, then the first
// given; the ponder move comes along. Candidates are looked up by position, whatever
// the ply the book wrote.
TEST_F(TextBookTest, ProbeTakesTheHighestCountThenValueThenFileOrder) {
  struct Case {
    const char* moves;
    const char* expected;
    const char* ponder;
  };
  const Case cases[] = {
      {"2g2f none 0 0 3\n7g7f 3c3d 0 0 9\n5g5f none 50 0 9\n", "5g5f", "none"},
      {"2g2f 8c8d 0 0 3\n7g7f 3c3d 0 0 3\n", "2g2f", "8c8d"},
      {"2g2f none 0 0 1\n7g7f 3c3d 0 0 2\n", "7g7f", "3c3d"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.moves);
    ASSERT_TRUE(load(std::string("#YANEURAOU-DB2016 1.00\nsfen ") + START + " 7\n" + c.moves));
    Position p;
    set_start_position(p);
    Move move, ponder;
    ASSERT_TRUE(probe_text_book(BLACK, p, &move, &ponder));
    EXPECT_EQ(usi(move), c.expected);
    EXPECT_EQ(usi(ponder), c.ponder);
    EXPECT_FALSE(probe_text_book(WHITE, p, &move, &ponder));
    EXPECT_FALSE(probe_text_book(BLACK, position_of(AFTER_7G7F), &move, &ponder));
  }
  // No book moves at all: nothing is loaded.
  EXPECT_FALSE(load("#YANEURAOU-DB2016 1.00\n"));
  EXPECT_FALSE(text_book_loaded());
}

// The BookFile choice: a text book is told by its first line and empties book.bin;
// a book.bin drops the text book.
TEST_F(TextBookTest, BookFileTellsTextFromBinary) {
  const std::string text =
      std::string("#YANEURAOU-DB2016 1.00\nsfen ") + START + " 1\n7g7f none 0 0 1\n";
  std::ofstream(temp_.file("book.db")) << text;
  std::vector<std::string> notes;
  std::vector<BookEntry> entries[2];
  book_entries_of_text_book(read_text_book(text, &notes), entries);
  replace_book(entries);
  ASSERT_TRUE(write_book_file(temp_.file("book.bin").c_str()));

  ASSERT_TRUE(load_book_or_text_book(temp_.file("book.db").c_str()));
  EXPECT_TRUE(text_book_loaded());
  EXPECT_EQ(book_entry_count(), 0);
  ASSERT_TRUE(load_book_or_text_book(temp_.file("book.bin").c_str()));
  EXPECT_FALSE(text_book_loaded());
  EXPECT_EQ(book_entry_count(), 1);
}

// book.bin entries from a text book weigh 1000 x COUNT / the position's best COUNT, the
// heaviest first, so that make-book's weights come back as they were.
TEST_F(TextBookTest, EntriesWeighCountsAgainstTheBestOfTheirPosition) {
  std::vector<std::string> notes;
  const std::vector<TextBookPosition> positions = read_text_book(
      std::string("#YANEURAOU-DB2016 1.00\nsfen ") + START +
          " 1\n2g2f none 0 0 1\n7g7f none 0 0 3\n5g5f none 0 0 0\n"
          "sfen " +
          AFTER_7G7F +
          " 2\n3c3d none 0 0 9223372036854775807\n8c8d none 0 0 4611686018427387904\n"
          // A position whose every count is 0.
          "sfen lnsgkgsnl/1r5b1/pppppp1pp/6p2/9/2P6/PP1PPPPPP/1B5R1/LNSGKGSNL b - 3\n2g2f none 0 0 "
          "0\n",
      &notes);
  ASSERT_TRUE(notes.empty()) << notes.front();
  std::vector<BookEntry> entries[2];
  book_entries_of_text_book(positions, entries);
  ASSERT_EQ(entries[BLACK].size(), 4u);
  EXPECT_EQ(entries[BLACK][0].weight, 1000);
  EXPECT_EQ(entries[BLACK][1].weight, 333);
  EXPECT_EQ(entries[BLACK][2].weight, 0);
  EXPECT_EQ(entries[BLACK][3].weight, 0);
  EXPECT_EQ(usi(entries[BLACK][0].move), "7g7f");
  ASSERT_EQ(entries[WHITE].size(), 2u);
  EXPECT_EQ(entries[WHITE][0].weight, 1000);
  EXPECT_EQ(entries[WHITE][1].weight, 500);
}
}  // namespace
