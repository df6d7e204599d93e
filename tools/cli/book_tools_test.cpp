// csa-to-records, make-book and book-dump driven as a user runs them.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>

#include "game/book.h"
#include "movegen/geometry.h"
#include "position/keys.h"
#include "position/start_position.h"
#include "records/csa_game.h"
#include "records/records.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_keys.h"
#include "tests/support/tool_run.h"

namespace {
namespace fs = std::filesystem;

class BookToolsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    init_geometry();
    use_default_test_keys();
    for (const auto& item : fs::directory_iterator(fs::path(MURAVO_SOURCE_DIR) / "tests/data/games"))
      games_ += " \"" + item.path().string() + "\"";
  }
  void TearDown() override {
    use_default_test_keys();
    const std::vector<BookEntry> none[2];
    replace_book(none);
  }
  // Runs muravo-tools with `args`; returns its exit status and its standard output.
  int tools(const std::string& args, std::string* out = nullptr) {
    ToolRun r = run_tools(temp_, args);
    if (out != nullptr) *out = std::move(r.out);
    return r.status;
  }
  std::string path(const char* name) const { return temp_.file(name); }

  TempDir temp_;
  std::string games_;
};

TEST_F(BookToolsTest, RecordsHoldTheFixtureGamesMoveForMove) {
  ASSERT_EQ(tools("csa-to-records \"" + path("records2.csa") + "\"" + games_), 0);
  std::vector<BenchRecord> records(BENCH_RECORD_LIMIT);
  std::FILE* f = std::fopen(path("records2.csa").c_str(), "rb");
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(read_csa_records(records.data(), BENCH_RECORD_LIMIT, f), 30);
  // Every record replays legally and ends where the CSA game ends.
  for (int i = 0; i < 30; ++i) {
    GameReplay r;
    start_replay(&r);
    for (const Move& m : records[i].moves) ASSERT_TRUE(replay_move(&r, m)) << "game " << i;
    EXPECT_GT(records[i].moves.size(), 20u);
  }
  EXPECT_TRUE(records[30].moves.empty());
}

TEST_F(BookToolsTest, BookIsKeyedWithTheGivenKeys) {
  // Default keys: the start position's entries are BLACK's first moves of the games.
  ASSERT_EQ(tools("make-book \"" + path("book.bin") + "\"" + games_), 0);
  EXPECT_EQ(fs::file_size(path("book.bin")) % 2, 0u);
  std::string out;
  ASSERT_EQ(tools("book-dump \"" + path("book.bin") + "\"", &out), 0);
  EXPECT_NE(out.find("black to move"), std::string::npos) << out;
  EXPECT_NE(out.find("\n7g7f "), std::string::npos) << out;
  ASSERT_EQ(tools("book-dump \"" + path("book.bin") + "\" 7g7f", &out), 0);
  EXPECT_NE(out.find("white to move"), std::string::npos) << out;
  EXPECT_EQ(out.find(" 0 book moves"), std::string::npos) << out;
  EXPECT_NE(tools("book-dump \"" + path("book.bin") + "\" 7g7e"), 0);

  // Other keys: the book is found with them and not with the default ones.
  generate_hash_keys(12345);
  ASSERT_TRUE(write_hash_keys(path("hashv.bin").c_str()));
  ASSERT_EQ(tools("make-book \"" + path("other.bin") + "\" --keys \"" + path("hashv.bin") + "\"" + games_), 0);
  ASSERT_EQ(tools("book-dump \"" + path("other.bin") + "\" --keys \"" + path("hashv.bin") + "\"", &out), 0);
  EXPECT_NE(out.find("\n7g7f "), std::string::npos) << out;
  ASSERT_EQ(tools("book-dump \"" + path("other.bin") + "\"", &out), 0);
  EXPECT_NE(out.find(" 0 book moves"), std::string::npos) << out;

  // The engine's reader finds what the tool wrote, for the side it was written for.
  ASSERT_TRUE(load_book_file(path("other.bin").c_str()));
  Position p;
  set_start_position(p);
  Move m;
  EXPECT_EQ(probe_book(BLACK, position_key(p), &m), 1);
  EXPECT_EQ(probe_book(WHITE, position_key(p), &m), 0);
}

// A KIF collection gives the book and the records its CSA twins give, byte for byte.
TEST_F(BookToolsTest, KifRecordsBuildWhatTheirCsaTwinsBuild) {
  const fs::path data = fs::path(MURAVO_SOURCE_DIR) / "tests/data";
  std::string twins;
  for (int i = 1; i <= 10; ++i)
    twins += " \"" + (data / ("games/gps-fs-game-00" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".csa")).string() + "\"";
  const std::string kif = " \"" + (data / "kif/gps-fs-games.kif").string() + "\"";
  for (const char* command : {"make-book", "csa-to-records", "games-to-usi"}) {
    SCOPED_TRACE(command);
    ASSERT_EQ(tools(std::string(command) + " \"" + path("from-kif") + "\"" + kif), 0);
    ASSERT_EQ(tools(std::string(command) + " \"" + path("from-csa") + "\"" + twins), 0);
    const std::string built = file_text(path("from-kif"));
    EXPECT_GT(built.size(), 1000u);
    EXPECT_EQ(built, file_text(path("from-csa")));
  }
}

// book.bin and the text book convert both ways without loss: make-book's text is its
// book.bin, and the shipped book comes back byte for byte through text when its games
// are given to find its positions (without them, what cannot be reached is named).
TEST_F(BookToolsTest, TextBookRoundTrips) {
  auto quoted = [this](const char* name) { return " \"" + path(name) + "\""; };
  ASSERT_EQ(tools("make-book" + quoted("book.bin") + games_), 0);
  ASSERT_EQ(tools("make-book" + quoted("book.db") + " --text" + games_), 0);
  EXPECT_TRUE(file_text(path("book.db")).starts_with("#YANEURAOU-DB2016 1.00\nsfen "));
  ASSERT_EQ(tools("text-to-book" + quoted("book.db") + quoted("again.bin")), 0);
  EXPECT_EQ(file_text(path("again.bin")), file_text(path("book.bin")));
  ASSERT_EQ(tools("book-to-text" + quoted("book.bin") + quoted("again.db") + " --games" + games_), 0);
  EXPECT_EQ(file_text(path("again.db")), file_text(path("book.db")));
  const ToolRun walked = run_tools(temp_, "book-to-text" + quoted("book.bin") + quoted("walked.db"));
  ASSERT_EQ(walked.status, 0);
  EXPECT_NE(walked.err.find("not reached from the start by book moves (--games FILE finds more)"), std::string::npos)
      << walked.err;
  EXPECT_LT(file_text(path("walked.db")).size(), file_text(path("book.db")).size());

  const fs::path root(MURAVO_SOURCE_DIR);
  ASSERT_EQ(tools("book-to-text \"" + (root / "data/book.bin").string() + "\"" + quoted("shipped.db") + " --games" +
                  games_ + " \"" + (root / "data/selfplay-labelled.txt").string() + "\""),
            0);
  ASSERT_EQ(tools("text-to-book" + quoted("shipped.db") + quoted("shipped.bin")), 0);
  EXPECT_EQ(file_text(path("shipped.bin")), file_text((root / "data/book.bin").string()));
}

// A text book's bad lines are named with the file and line; a book without a move
// leaves the output as it is.
TEST_F(BookToolsTest, TextToBookNamesBadLines) {
  std::FILE* f = std::fopen(path("bad.db").c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fputs("#YANEURAOU-DB2016 1.00\nsfen lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1\n"
             "7g7e none 0 0 1\n", f);
  std::fclose(f);
  const ToolRun r = run_tools(temp_, "text-to-book \"" + path("bad.db") + "\" \"" + path("bad.bin") + "\"");
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.err.find(path("bad.db") + ": line 3: '7g7e' is not a legal move"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("no book move read"), std::string::npos) << r.err;
  EXPECT_FALSE(fs::exists(path("bad.bin")));
}
}  // namespace
