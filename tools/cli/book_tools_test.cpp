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
}  // namespace
