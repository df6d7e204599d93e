/*
 * Runs decode_usi_move on well-formed and malformed words against the start position, which
 * supplies the piece code of a board move. Legality plays no part: "5e5d" decodes although 5e is
 * empty.
 */
#include "usi/usi_move.h"

#include <gtest/gtest.h>

#include "tests/support/test_keys.h"

namespace {
TEST(DecodeUsiMove, GoodWords) {
  use_default_test_keys();
  Position p;
  set_start_position(p);
  struct Case {
    const char* word;
    int from, to, piece, promote;
  };
  // Squares count from 9a = 0 along each rank: 7g is 6 * 9 + (9 - 7) = 56. Drops carry the negated
  // piece type in from.
  const Case cases[] = {
      {"7g7f", 56, 47, FU, 0},  {"2b8h+", 16, 64, -KA, 1}, {"P*5e", -1, 40, 0, 0},
      {"p*5e", -1, 40, 0, 0},   {"R*1a", -7, 8, 0, 0},     {"l*9i", -2, 72, 0, 0},
      {"9a1i", 0, 80, -KY, 0},  {"5e5d", 40, 31, EMPTY, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    Move m;
    // Must be back to 0 afterwards, as success overwrites the whole Move.
    m.order_score = 77;
    ASSERT_TRUE(decode_usi_move(c.word, BLACK, p, &m));
    EXPECT_EQ(m.from, c.from);
    EXPECT_EQ(m.to, c.to);
    EXPECT_EQ(m.piece, c.piece);
    EXPECT_EQ(m.promote, c.promote);
    EXPECT_EQ(m.order_score, 0);
  }
}

TEST(DecodeUsiMove, BadWordsAreRefusedAndLeaveMoveAlone) {
  Position p;
  set_start_position(p);
  const char* bad[] = {"",      "7g7",   "7g7f+x", "7g7f=", "0g7f",  "7j7f",  "7g0f",
                       "7g7z",  "7G7F",  "K*5e",   "X*5e",  "+*5e",  "P*5",   "P*0e",
                       "P*5j",  "P*5e+", "P*5ee",  "*P5e",  "7g7f ", "77ff",  "a1b2"};
  for (const char* word : bad) {
    Move m;
    // A marker that a refused word must leave untouched.
    m.from = 33;
    EXPECT_FALSE(decode_usi_move(word, WHITE, p, &m)) << '"' << word << '"';
    EXPECT_EQ(m.from, 33) << word;
  }
}
}  // namespace
