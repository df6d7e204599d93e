/*
 * Checks loading, probing and saving of the opening book against files built by hand. A test fills
 * a RawBook, the fixture writes its bytes to a temporary folder and loads them, and the results
 * are read back through probe_book, book_entries_for and book_entry_count. The loaded book and
 * game_ply are globals, so the fixture sets the ply before a test and afterwards restores it and
 * empties the book.
 */
#include "game/book.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "position/game_state.h"
#include "position/position.h"
#include "tests/support/temp_dir.h"

namespace {
// A book.bin assembled byte by byte, independently of the book's own writer.
class RawBook {
 public:
  // Entries stay in the order added within their block, which the test of equal entries relies on.
  // One entry is 8 key bytes, 16 move bytes and 2 weight bytes, 26 in all.
  void add(int side, uint64_t key, int from, int to, int promote, int weight) {
    std::vector<unsigned char>& b = blocks_[static_cast<int>(key % BOOK_BUCKETS) * 2 + side];
    for (int i = 0; i < 8; ++i) b.push_back(static_cast<unsigned char>(key >> (8 * i)));
    unsigned char move[16] = {static_cast<unsigned char>(from), static_cast<unsigned char>(to), 77,
                              static_cast<unsigned char>(promote)};
    move[8] = 0x55;  // stale annotation bytes: probe must replace order_score
    b.insert(b.end(), move, move + 16);
    b.push_back(static_cast<unsigned char>(weight & 0xFF));
    b.push_back(static_cast<unsigned char>((weight >> 8) & 0xFF));
    counts_[static_cast<int>(key % BOOK_BUCKETS) * 2 + side]++;
  }
  // Announces `extra` more entries in the block than were added.
  void overstate(int side, uint64_t key, int extra) {
    // Only the count changes and no entry bytes are added, so the file promises more than it
    // holds.
    counts_[static_cast<int>(key % BOOK_BUCKETS) * 2 + side] += extra;
  }
  std::vector<unsigned char> bytes() const {
    std::vector<unsigned char> out;
    out.reserve(BOOK_EMPTY_FILE_BYTES);
    // Blocks without entries still need their two count bytes, because the loader finds a bucket
    // only by reading through the ones before it. An empty book is therefore 2 * 2^20 * 2 =
    // 4194304 bytes.
    for (int block = 0; block < 2 * BOOK_BUCKETS; ++block) {
      auto c = counts_.find(block);
      const int n = c == counts_.end() ? 0 : c->second;
      out.push_back(static_cast<unsigned char>(n & 0xFF));
      out.push_back(static_cast<unsigned char>(n >> 8));
      auto b = blocks_.find(block);
      if (b != blocks_.end()) out.insert(out.end(), b->second.begin(), b->second.end());
    }
    return out;
  }

 private:
  std::map<int, std::vector<unsigned char>> blocks_;
  std::map<int, int> counts_;
};

class BookTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ply_ = game_ply;
    // Any ply but 1 keeps probe_book from setting the weight of moves from square 26 to 0.
    game_ply = 10;
  }
  void TearDown() override {
    game_ply = saved_ply_;
    const std::vector<BookEntry> none[2];
    replace_book(none);
  }
  // A `length` below the size of `bytes` makes a file that is cut short.
  void write(const std::vector<unsigned char>& bytes, size_t length) {
    std::FILE* f = std::fopen(path_.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(std::fwrite(bytes.data(), 1, length, f), length);
    std::fclose(f);
  }
  void load(const RawBook& raw) {
    const std::vector<unsigned char> bytes = raw.bytes();
    write(bytes, bytes.size());
    ASSERT_TRUE(load_book_file(path_.c_str()));
  }
  // The move probe_book returns, or MOVE_NONE's from when it finds none.
  Move probe(int side, uint64_t key) {
    Move m;
    // Starting from a real square shows that MOVE_NONE was set by probe_book. The check below
    // would fail for a resign entry, which is found and yet has MOVE_NONE as its from.
    m.from = 5;
    const int found = probe_book(side, key, &m);
    EXPECT_EQ(found, m.from == MOVE_NONE ? 0 : 1);
    return m;
  }

  TempDir temp_;
  // Must be declared after temp_, since members are initialised in declaration order and this one
  // calls temp_.
  const std::string path_ = temp_.file("book.bin");
  int32_t saved_ply_ = 0;
};

constexpr uint64_t KEY_A = 0x0123456789ABCDEFULL;
constexpr uint64_t KEY_A_SAME_BUCKET = KEY_A ^ (1ULL << 40);  // same low 20 bits
constexpr uint64_t KEY_B = 0xFEDCBA9876543210ULL;

TEST_F(BookTest, EntriesAreFoundOnlyForTheirSideAndFullKey) {
  RawBook raw;
  raw.add(BLACK, KEY_A, 56, 47, 0, 100);
  raw.add(WHITE, KEY_A, 20, 29, 0, 100);
  raw.add(BLACK, KEY_B, -1, 40, 0, 100);  // BLACK only
  load(raw);

  const Move a0 = probe(BLACK, KEY_A);
  EXPECT_EQ(a0.from, 56);
  EXPECT_EQ(a0.to, 47);
  EXPECT_EQ(a0.piece, 0);
  EXPECT_EQ(a0.order_score, 100);
  EXPECT_EQ(probe(WHITE, KEY_A).from, 20);
  EXPECT_EQ(probe(BLACK, KEY_B).from, -1);
  EXPECT_EQ(probe(WHITE, KEY_B).from, MOVE_NONE);
  EXPECT_EQ(probe(BLACK, KEY_A_SAME_BUCKET).from, MOVE_NONE);
}

TEST_F(BookTest, WeightChoosesTheMoveAndPly1DemotesSquare26) {
  RawBook raw;
  // Its rank is 11 * 100 + 10 = 1110 against 61 * 100 + 70 = 6170, so the expected winner is not
  // simply the first candidate.
  raw.add(BLACK, KEY_A, 10, 11, 0, 0);     // sorts first
  raw.add(BLACK, KEY_A, 70, 61, 0, 5000);
  raw.add(WHITE, KEY_B, 26, 35, 0, 5000);  // 1c1d
  raw.add(WHITE, KEY_B, 20, 29, 0, 1500);
  load(raw);

  // The draw adds 0..999 to the weight, so 5000 or more always beats at most 999 and the loop
  // cannot fail by chance.
  for (int i = 0; i < 200; ++i) {
    const Move m = probe(BLACK, KEY_A);
    ASSERT_EQ(m.from, 70);
    ASSERT_EQ(m.order_score, 5000);
  }
  // At ply 1 the move from 26 reaches at most 0 + 999, below the other's least sum of 1500. At ply
  // 3 it has at least 5000 against at most 2499.
  game_ply = 1;
  for (int i = 0; i < 200; ++i) ASSERT_EQ(probe(WHITE, KEY_B).from, 20);
  game_ply = 3;
  for (int i = 0; i < 200; ++i) ASSERT_EQ(probe(WHITE, KEY_B).from, 26);
}

// Both moves from 16 rank 64 * 100 + 16 = 6416, as promote is not compared, and the first stays
// although the second is heavier. The drop ranks 6394 and so comes before them.
TEST_F(BookTest, OfEqualEntriesTheFirstReadStays) {
  RawBook raw;
  raw.add(BLACK, KEY_A, 16, 64, 0, 10);
  raw.add(BLACK, KEY_A, 16, 64, 1, 3000);  // same key, from, to
  raw.add(BLACK, KEY_A, -6, 64, 0, 20);    // a drop to the same square: distinct
  load(raw);

  const std::vector<BookEntry> entries = book_entries_for(BLACK, KEY_A);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].move.from, -6);  // drops sort before board moves to the same square
  EXPECT_EQ(entries[1].move.from, 16);
  EXPECT_EQ(entries[1].move.promote, 0);
  EXPECT_EQ(entries[1].weight, 10);
}

TEST_F(BookTest, ShortFileKeepsOnlyWholeEntries) {
  // EARLY's bucket comes before LATE's in the file.
  constexpr uint64_t EARLY = 0x1111000000000005ULL;
  constexpr uint64_t LATE = 0x2222000000080000ULL;
  RawBook raw;
  raw.add(BLACK, EARLY, 56, 47, 0, 1);
  raw.add(BLACK, LATE, 55, 46, 0, 1);
  raw.add(BLACK, LATE, 57, 48, 0, 1);
  const std::vector<unsigned char> whole = raw.bytes();
  // Two blocks of two count bytes precede LATE's block for each lower bucket, plus EARLY's single
  // entry: 4 * 524288 + 26 = 2097178.
  const size_t late_block = 2 * (2 * (LATE % BOOK_BUCKETS)) + BOOK_ENTRY_BYTES;  // offset of LATE's count

  struct Case {
    const char* name;
    size_t length;
    int b_entries;
  };
  const Case cases[] = {
      {"whole file", whole.size(), 2},
      {"ends after LATE's first entry", late_block + 2 + BOOK_ENTRY_BYTES, 1},
      {"ends inside LATE's second entry", late_block + 2 + BOOK_ENTRY_BYTES + 13, 1},
      {"ends inside LATE's count", late_block + 1, 0},
      {"ends before LATE's bucket", late_block, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    write(whole, c.length);
    // A file that ends early still loads with true, since it could be read; only the entries after
    // the cut are lost.
    ASSERT_TRUE(load_book_file(path_.c_str()));
    EXPECT_EQ(book_entries_for(BLACK, EARLY).size(), 1u);
    EXPECT_EQ(book_entries_for(BLACK, LATE).size(), static_cast<size_t>(c.b_entries));
    EXPECT_EQ(book_entry_count(), 1 + c.b_entries);
  }

  // A count larger than the entries that follow, in the last bucket of the file.
  RawBook last;
  const uint64_t last_key = BOOK_BUCKETS - 1;
  last.add(WHITE, last_key, 56, 47, 0, 1);
  // The count becomes 40001, which fits 16 bits only when read as unsigned. The loader must stop
  // when the bytes run out after one entry.
  last.overstate(WHITE, last_key, 40000);
  load(last);
  EXPECT_EQ(book_entries_for(WHITE, last_key).size(), 1u);
  EXPECT_EQ(book_entry_count(), 1);
}

TEST_F(BookTest, MovesOffTheBoardAreDropped) {
  RawBook raw;
  // The moves all differ in from and to, so a bad one can go missing only by being rejected, not
  // as a duplicate.
  raw.add(BLACK, KEY_A, 81, 47, 0, 1);
  raw.add(BLACK, KEY_A, 56, 90, 0, 1);
  raw.add(BLACK, KEY_A, 56, -3, 0, 1);
  raw.add(BLACK, KEY_A, -8, 40, 0, 1);      // no such drop
  raw.add(BLACK, KEY_A, -1, 41, 1, 1);      // a promoting drop
  raw.add(BLACK, KEY_A, 56, 48, 2, 1);      // promote not a flag
  raw.add(BLACK, KEY_A, 127, 49, 0, 1);
  raw.add(BLACK, KEY_A, MOVE_NONE, 0, 0, 1);  // resign entry
  // This move and the next sit on the limits of what is accepted: drop -7, squares 0 and 80. They
  // rank 7993 and 80, hence the reversed order below.
  raw.add(BLACK, KEY_A, -7, 80, 0, 1);
  raw.add(BLACK, KEY_A, 80, 0, 1, 1);
  load(raw);

  const std::vector<BookEntry> entries = book_entries_for(BLACK, KEY_A);
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].move.from, MOVE_NONE);
  EXPECT_EQ(entries[1].move.from, 80);
  EXPECT_EQ(entries[2].move.from, -7);
}

TEST_F(BookTest, WrittenBookReloadsExactlyAndReloadReplaces) {
  std::vector<BookEntry> entries[2];
  uint64_t key = 0x9E3779B97F4A7C15ULL;
  for (int i = 0; i < 300; ++i) {
    key = key * 6364136223846793005ULL + 1442695040888963407ULL;
    BookEntry e;
    // From i = 3 on, every third entry reuses the last key of its own side. At i = 0 there is no
    // earlier entry to take one from.
    e.key = i % 3 == 0 && i > 0 ? entries[i % 2].back().key : key;  // some shared keys
    // Drops run from -7 to -1 and board squares from 0 to 80, for example -4 at i = 10. With
    // promote 0 for drops, the loader has no reason to reject an entry.
    e.move.from = static_cast<int8_t>(i % 5 == 0 ? -(i % 7 + 1) : i % 81);
    e.move.to = static_cast<int8_t>((i * 7) % 81);
    e.move.promote = e.move.from >= 0 ? static_cast<uint8_t>(i % 2) : 0;
    // Runs from -5000 to 299 * 97 - 5000 = 24003, so negative weights must survive the 16-bit
    // round trip.
    e.weight = static_cast<int16_t>(i * 97 - 5000);
    entries[i % 2].push_back(e);
  }
  replace_book(entries);
  const long count = book_entry_count();
  ASSERT_TRUE(write_book_file(path_.c_str()));
  EXPECT_EQ(std::filesystem::file_size(path_),
            static_cast<uintmax_t>(BOOK_EMPTY_FILE_BYTES + count * BOOK_ENTRY_BYTES));

  // The lookups are saved before the book is emptied, and emptying it ensures that what is found
  // later came from the file.
  std::vector<std::vector<BookEntry>> before[2];
  for (int side = 0; side < 2; ++side)
    for (const BookEntry& e : entries[side]) before[side].push_back(book_entries_for(side, e.key));
  const std::vector<BookEntry> none[2];
  replace_book(none);
  ASSERT_TRUE(load_book_file(path_.c_str()));
  EXPECT_EQ(book_entry_count(), count);
  for (int side = 0; side < 2; ++side) {
    for (size_t i = 0; i < entries[side].size(); ++i) {
      const std::vector<BookEntry> after = book_entries_for(side, entries[side][i].key);
      ASSERT_EQ(after.size(), before[side][i].size());
      // Comparing index by index checks the order within a key as well as the contents.
      for (size_t j = 0; j < after.size(); ++j) {
        const BookEntry& a = after[j];
        const BookEntry& b = before[side][i][j];
        EXPECT_EQ(a.key, b.key);
        EXPECT_EQ(a.move.from, b.move.from);
        EXPECT_EQ(a.move.to, b.move.to);
        EXPECT_EQ(a.move.promote, b.move.promote);
        EXPECT_EQ(a.weight, b.weight);
      }
    }
  }

  // A second load holds exactly the second file's entries.
  RawBook other;
  other.add(WHITE, KEY_B, 20, 29, 0, 7);
  load(other);
  EXPECT_EQ(book_entry_count(), 1);
  EXPECT_EQ(probe(WHITE, KEY_B).order_score, 7);

  // A missing file empties the book.
  std::remove(path_.c_str());
  // The entry for KEY_B was loaded just before, so finding nothing now shows that the old book is
  // cleared even when loading fails.
  EXPECT_FALSE(load_book_file(path_.c_str()));
  EXPECT_EQ(book_entry_count(), 0);
  EXPECT_EQ(probe(WHITE, KEY_B).from, MOVE_NONE);
}
}  // namespace
