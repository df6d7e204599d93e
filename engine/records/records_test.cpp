#include "records/records.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "position/piece.h"

namespace {
// An open temporary file holding `text`, positioned at its start.
std::FILE* file_with(const std::string& text) {
  std::FILE* f = std::tmpfile();
  std::fwrite(text.data(), 1, text.size(), f);
  std::rewind(f);
  return f;
}

TEST(RecordLine, DecodesTokens) {
  struct Case {
    const char* token;
    int from, to, promote;
  };
  const Case cases[] = {
      {"7776FU", 56, 47, 0}, {"0055KA", -6, 40, 0}, {"8822UM", 64, 16, 1},
      {"9119TO", 0, 80, 1},  {"0011HI", -7, 8, 0},  {"5958OU", 76, 67, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.token);
    std::vector<Move> moves;
    std::string error;
    ASSERT_TRUE(decode_record_line(c.token, &moves, &error)) << error;
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0].from, c.from);
    EXPECT_EQ(moves[0].to, c.to);
    EXPECT_EQ(moves[0].promote, c.promote);
  }
}

TEST(RecordLine, RejectsMalformedLines) {
  const char* bad[] = {
      "7776F",          // not whole tokens
      "7776FU3334F",    //
      "7076FU",         // rank 0
      "7A76FU",         //
      "7770FU",         // destination off the board
      "0055OU",         // the king is never dropped
      "0055TO",         // nor a promoted piece
      "7776XX",         // no such piece
      "7776fu",         //
      "0755FU",         // half a drop
      "7776FU\n",       // the caller strips the line end
  };
  for (const char* line : bad) {
    SCOPED_TRACE(line);
    std::vector<Move> moves;
    std::string error;
    EXPECT_FALSE(decode_record_line(line, &moves, &error));
    EXPECT_TRUE(moves.empty());
    EXPECT_FALSE(error.empty());
  }
}

TEST(RecordFile, ReadsGamesAndSkipsMalformedOnes) {
  const std::string text =
      "1 2\n7776FU3334FU\n"                   // two moves
      "1 2\r\n8822UM0055KA\r\n"               // CRLF lines
      "0 0\n7776FU33\n"                       // malformed: skipped, stays empty
      "0 0\n\n"                               // a game without moves
      "9 9\n7776FU3334FU2726FU";              // last line without a line feed keeps its moves
  std::vector<BenchRecord> records(10);
  EXPECT_EQ(read_csa_records(records.data(), 10, file_with(text)), 5);
  EXPECT_EQ(records[0].moves.size(), 2u);
  ASSERT_EQ(records[1].moves.size(), 2u);
  EXPECT_EQ(records[1].moves[1].from, -6);
  EXPECT_TRUE(records[2].moves.empty());
  EXPECT_TRUE(records[3].moves.empty());
  EXPECT_EQ(records[4].moves.size(), 3u);
  for (int i = 5; i < 10; ++i) EXPECT_TRUE(records[i].moves.empty());

  std::vector<BenchRecord> limited(2);
  EXPECT_EQ(read_csa_records(limited.data(), 2, file_with(text)), 2);
}

TEST(RecordToken, WritesWhatTheReaderReads) {
  Move pawn;
  pawn.from = 56;
  pawn.to = 47;
  pawn.piece = FU;
  EXPECT_EQ(record_token(pawn), "7776FU");
  Move bishop;
  bishop.from = 64;
  bishop.to = 16;
  bishop.piece = KA;
  bishop.promote = 1;
  EXPECT_EQ(record_token(bishop), "8822UM");
  Move white_drop;
  white_drop.from = -KA;
  white_drop.to = 40;
  EXPECT_EQ(record_token(white_drop), "0055KA");
  Move white_dragon;
  white_dragon.from = 0;
  white_dragon.to = 80;
  white_dragon.piece = -RY;
  EXPECT_EQ(record_token(white_dragon), "9119RY");
  Move none;
  EXPECT_EQ(record_token(none), "");
}
}  // namespace
