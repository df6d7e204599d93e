/*
 * Checks the exact text and file handling of both logs. Log paths are relative, so the fixture
 * moves the whole process into a temporary directory for each test and moves it back afterwards.
 */
#include "files/game_log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/temp_dir.h"

namespace {
namespace fs = std::filesystem;

// Runs each test in a fresh directory (the logs are relative to it) without log/.
class GameLog : public ::testing::Test {
 protected:
  // Initialised before SetUp changes the directory. TearDown returns there before the members, and
  // with them the temporary directory, are destroyed.
  fs::path previous = fs::current_path();
  TempDir dir;
  void SetUp() override { fs::current_path(dir.path()); }
  void TearDown() override { fs::current_path(previous); }
};

TEST_F(GameLog, BoardBlockCellsAndHands) {
  Position p{};
  p.board[0] = -14;  // WHITE RY: no blank before the comma
  p.board[8] = 13;
  p.board[40] = -1;
  p.board[80] = 8;
  // Hands are stored as side x 7 + slot: 0 and 6 are the first side's first and last slots, and 13
  // = 1 x 7 + 6 is the second side's last.
  p.hands[0] = 18;
  p.hands[6] = 2;
  p.hands[13] = 1;
  log_board(p);
  std::string empty_rank = "+0 ,+0 ,+0 ,+0 ,+0 ,+0 ,+0 ,+0 ,+0 ,\n";
  std::string expected = "--------------------------------\n-14,+0 ,+0 ,+0 ,+0 ,+0 ,+0 ,+0 ,+13,\n" +
                         empty_rank + empty_rank + empty_rank + "+0 ,+0 ,+0 ,+0 ,-1 ,+0 ,+0 ,+0 ,+0 ,\n" +
                         empty_rank + empty_rank + empty_rank + "+0 ,+0 ,+0 ,+0 ,+0 ,+0 ,+0 ,+0 ,+8 ,\n" +
                         "18, 0, 0, 0, 0, 0, 2, \n0, 0, 0, 0, 0, 0, 1, \n";
  EXPECT_EQ(file_text("log/log2.txt"), expected);
  log_board(p);
  EXPECT_EQ(file_text("log/log2.txt"), expected + expected);  // appended, never truncated
}

TEST_F(GameLog, PerGameLogIsCreatedEmptyThenAppended) {
  create_game_log(123456);
  EXPECT_STREQ(game_log_path, "./log/123456.log");
  EXPECT_TRUE(fs::exists("log/123456.log"));
  EXPECT_EQ(file_text("log/123456.log"), "");
  append_game_log("inaniwa");
  append_game_log("3:-20:7g7f 3c3d ");
  EXPECT_EQ(file_text("log/123456.log"), "inaniwa\n3:-20:7g7f 3c3d \n");
  create_game_log(123457);
  EXPECT_EQ(file_text("log/123457.log"), "");
}

TEST_F(GameLog, UnwritableLogIsSkipped) {
  // A regular file named log blocks the directory, so both open attempts fail and each logging
  // call has to return quietly.
  std::ofstream("log") << "not a directory";
  create_game_log(1);
  append_game_log("x");
  log_board(Position{});
  EXPECT_FALSE(fs::is_directory("log"));
}
}  // namespace
