/*
 * Checks both text writers and the USI reader against fixed moves and words. The writer tests look
 * at returned pointers as well as text, because buffer reuse is part of what callers rely on. The
 * reader tests preset fields of the output Move, which shows that success replaces the whole
 * record and refusal leaves it alone.
 */
#include "position/move_text.h"

#include <gtest/gtest.h>

#include <string>

#include "position/start_position.h"
#include "tests/support/test_keys.h"

namespace {
// Takes plain ints so that the tables can list squares and signed piece codes directly; a negative
// `from` makes a drop.
Move make(int from, int to, int piece, bool promote) {
  Move m;
  m.from = static_cast<int8_t>(from);
  m.to = static_cast<int8_t>(to);
  m.piece = static_cast<int8_t>(piece);
  m.promote = promote ? 1 : 0;
  return m;
}

TEST(MoveText, UsiAndCsaTexts) {
  struct Case {
    Move move;
    const char* usi;
    const char* csa;
  };
  // Squares follow (rank - 1) * 9 + 9 - file: 7g is 6 * 9 + 2 = 56 and 7f is 5 * 9 + 2 = 47. The
  // corners 0 and 80 and both colours are covered.
  const Case cases[] = {
      {make(56, 47, 1, false), "7g7f", "7776FU"},  {make(16, 64, -6, true), "2b8h+", "2288KA!"},
      {make(0, 80, -14, false), "9a1i", "9119RY"}, {make(80, 0, 2, true), "1i9a+", "1991KY!"},
      {make(-1, 40, 0, false), "P*5e", "0055FU"},  {make(-7, 8, 0, false), "R*1a", "0011HI"},
      {make(-3, 72, 0, false), "N*9i", "0099KE"},
  };
  for (const Case& c : cases) {
    EXPECT_STREQ(move_to_usi(c.move), c.usi);
    EXPECT_EQ(move_to_usi(c.move), move_text);
    EXPECT_STREQ(move_to_csa(c.move), c.csa);
  }
  Move none;
  EXPECT_STREQ(move_to_csa(none), "NA");
}

TEST(MoveText, CsaRingKeepsSixteenResults) {
  // Earlier calls may have left the ring at any index, so the test compares pointers with this
  // first result instead of assuming a slot.
  const char* first = move_to_csa(make(-1, 40, 0, false));
  const std::string first_text = first;
  const char* texts[16] = {first};
  for (int i = 1; i < 16; ++i) texts[i] = move_to_csa(make(i, i + 9, 5, false));
  EXPECT_EQ(first_text, first);  // still intact after 15 more calls
  for (int i = 1; i < 16; ++i) EXPECT_NE(texts[i], first);
  // The ring is full after 16 results, so this call lands in the first buffer and `first` now
  // reads as the new move: 60 is 3g, 51 is 3f.
  const char* seventeenth = move_to_csa(make(60, 51, 5, false));
  EXPECT_EQ(seventeenth, first);
  EXPECT_STREQ(first, "3736KI");
}

TEST(DecodeUsiMove, GoodWords) {
  use_default_test_keys();
  Position p;
  set_start_position(p);
  struct Case {
    const char* word;
    int from, to, piece, promote;
  };
  // The words cover lower-case drop letters, which give the same negative type, and an empty
  // origin square: "5e5d" decodes with piece EMPTY because legality is not tested here.
  const Case cases[] = {
      {"7g7f", 56, 47, FU, 0},  {"2b8h+", 16, 64, -KA, 1}, {"P*5e", -1, 40, 0, 0},
      {"p*5e", -1, 40, 0, 0},   {"R*1a", -7, 8, 0, 0},     {"l*9i", -2, 72, 0, 0},
      {"9a1i", 0, 80, -KY, 0},  {"5e5d", 40, 31, EMPTY, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    Move m;
    // A value a fresh Move does not have; reading 0 afterwards proves that the whole record was
    // assigned.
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
    // A marker value that must survive each refusal.
    m.from = 33;
    EXPECT_FALSE(decode_usi_move(word, WHITE, p, &m)) << '"' << word << '"';
    EXPECT_EQ(m.from, 33) << word;
  }
}
}  // namespace
