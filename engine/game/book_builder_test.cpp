#include "game/book_builder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "movegen/geometry.h"
#include "position/move_text.h"
#include "records/usi_games.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_keys.h"
#include "tests/support/test_positions.h"

namespace {
class BookBuilderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    init_geometry();
    use_default_test_keys();
    std::vector<std::string> notes;
    games_ = read_usi_games(
        "1\t7g7f 3c3d 2g2f\t\n"      // BLACK won
        "-1\t7g7f 8c8d\t\n"          // WHITE won
        "0\t2g2f 3c3d 7g7f 4c4d\t\n"  // draw; its third position is the first game's
        , &notes);
    ASSERT_EQ(games_.size(), 3u);
  }
  void TearDown() override {
    const std::vector<BookEntry> none[2];
    replace_book(none);
  }

  // Key and side to move after the USI moves.
  static std::pair<uint64_t, int> after(const std::vector<std::string>& moves) {
    int side = BLACK;
    Position p = position_after_usi(moves, &side);
    return {position_key(p), side};
  }

  // "move weight" of each entry, in order.
  static std::string listed(const std::vector<BookEntry>& entries) {
    std::string text;
    for (const BookEntry& e : entries) text += std::string(move_to_usi(e.move)) + " " + std::to_string(e.weight) + ";";
    return text;
  }

  std::vector<GameRecord> games_;
};

TEST_F(BookBuilderTest, WeighsPlaysByResult) {
  std::vector<BookEntry> entries[2];
  build_book_entries(games_, BookBuildOptions{}, entries);
  replace_book(entries);
  const auto [start, black] = after({});
  // 7g7f: once by the winner, once by the loser; 2g2f: once in a draw.
  EXPECT_EQ(listed(book_entries_for(black, start)), "7g7f 1000;2g2f 500;");
  // After 7g7f WHITE's 3c3d lost and is left out; 8c8d won.
  const auto [after_7g7f, white] = after({"7g7f"});
  EXPECT_EQ(white, WHITE);
  EXPECT_EQ(listed(book_entries_for(WHITE, after_7g7f)), "8c8d 1000;");
  EXPECT_TRUE(book_entries_for(BLACK, after_7g7f).empty());
  // The transposition 7g7f 3c3d 2g2f = 2g2f 3c3d 7g7f: WHITE's 4c4d from the draw.
  const auto [joined, white_again] = after({"2g2f", "3c3d", "7g7f"});
  EXPECT_EQ(listed(book_entries_for(white_again, joined)), "4c4d 1000;");

  BookBuildOptions often;
  often.min_count = 2;
  build_book_entries(games_, often, entries);
  replace_book(entries);
  EXPECT_EQ(book_entry_count(), 1);
  EXPECT_EQ(listed(book_entries_for(black, start)), "7g7f 1000;");

  BookBuildOptions first_move_only;
  first_move_only.ply_limit = 0;
  build_book_entries(games_, first_move_only, entries);
  EXPECT_EQ(entries[BLACK].size(), 2u);
  EXPECT_TRUE(entries[WHITE].empty());
}

TEST_F(BookBuilderTest, StopsAtThePlyLimit) {
  // Kings walking to and fro: the position repeats every four plies.
  std::string line = "0\t";
  for (int i = 0; i < 60; ++i) {
    const int k = i % 4;
    line += std::string(k == 0 ? "5i4h" : k == 1 ? "5a4b" : k == 2 ? "4h5i" : "4b5a") + " ";
  }
  // Two games that leave the walk once each.
  line += "\t\n0\t5i4h 5a4b 4h3h\t\n0\t5i4h 6a5b\t\n";
  std::vector<std::string> notes;
  const std::vector<GameRecord> games = read_usi_games(line, &notes);
  ASSERT_EQ(games.size(), 3u);
  ASSERT_EQ(games[0].moves.size(), 60u);
  std::vector<BookEntry> entries[2];
  build_book_entries(games, BookBuildOptions{}, entries);
  replace_book(entries);
  // Positions after 0 .. 45 moves count. After 5i4h the walk plays 5a4b at plies 1, 5, ..,
  // 45 (12 times, 13 with the second game) against one 6a5b; after 5i4h 5a4b it plays 4h5i
  // at plies 2, 6, .., 42 (11 times) against one 4h3h.
  const auto [after_one, white] = after({"5i4h"});
  EXPECT_EQ(listed(book_entries_for(white, after_one)), "6a5b 76;5a4b 1000;");
  const auto [after_two, black] = after({"5i4h", "5a4b"});
  EXPECT_EQ(listed(book_entries_for(black, after_two)), "4h3h 90;4h5i 1000;");
}

TEST_F(BookBuilderTest, WrittenBookReloadsAndProbesPerSide) {
  std::vector<BookEntry> entries[2];
  build_book_entries(games_, BookBuildOptions{}, entries);
  replace_book(entries);
  TempDir temp;
  const std::string path = temp.file("book.bin");
  ASSERT_TRUE(write_book_file(path.c_str()));
  const long count = book_entry_count();
  ASSERT_TRUE(load_book_file(path.c_str()));
  EXPECT_EQ(book_entry_count(), count);
  for (int side = 0; side < 2; ++side) {
    for (const BookEntry& e : entries[side]) {
      Move m;
      ASSERT_EQ(probe_book(side, e.key, &m), 1);
      const std::vector<BookEntry> same = book_entries_for(side, e.key);
      bool found = false;
      for (const BookEntry& s : same) found |= s.move.from == e.move.from && s.move.to == e.move.to && s.weight == e.weight;
      EXPECT_TRUE(found);
      // Written for one side, never found for the other (no position here is in the
      // book for both sides).
      EXPECT_EQ(probe_book(1 - side, e.key, &m), 0);
    }
  }
}
}  // namespace
