/*
 * Breaks a sound position in one place at a time and checks which invariant position_is_ok names.
 * The edits do not refresh keys or material, so many cases would fail a later check too; the
 * expected names therefore depend on the order of checks.
 */
#include "position/position_ok.h"

#include <gtest/gtest.h>

#include "position/start_position.h"
#include "tests/support/test_keys.h"
#include "tests/support/test_positions.h"

namespace {
// Each fixture breaks exactly one invariant of a sound position.
TEST(PositionIsOk, NamesTheBrokenInvariant) {
  // Comes before any position is built, since keys are stored at that point and recomputed by the
  // check.
  use_default_test_keys();
  const Position base = position_from_sfen("4k4/9/9/9/4p4/9/9/9/4K4 b P 1");
  // The cases prove something only if the unbroken base passes.
  ASSERT_EQ(position_is_ok(base), nullptr);
  Position start;
  set_start_position(start);
  EXPECT_EQ(position_is_ok(start), nullptr);

  struct Case {
    const char* invariant;
    void (*breaks)(Position&);
  };
  // The base has a white pawn on square 40 and one black pawn in hand. Setting hands[7] to 17 thus
  // makes 17 + 1 + 1 = 19 pawns, one over the limit. Square 58 is on the same file as 40: a white
  // pawn there is a second one, while a black pawn is allowed and only the stale keys give it
  // away.
  const Case cases[] = {
      {"board codes", [](Position& p) { p.board[40] = 15; }},
      {"hand counts", [](Position& p) { p.hands[3] = -1; }},
      {"hand counts", [](Position& p) { p.hands[0] = 19; }},
      {"piece counts", [](Position& p) { p.board[4] = EMPTY; }},
      {"piece counts", [](Position& p) { p.board[30] = OU; }},
      {"piece counts", [](Position& p) { p.hands[13] = 3; }},
      {"piece counts", [](Position& p) { p.hands[12] = 2, p.board[30] = UM; }},
      {"piece counts", [](Position& p) { p.hands[7] = 17; }},
      {"king squares", [](Position& p) { p.king_square[WHITE] = 5; }},
      {"king squares", [](Position& p) { p.king_square[BLACK] = -1; }},
      {"dead piece", [](Position& p) { p.board[0] = FU; }},
      {"dead piece", [](Position& p) { p.board[75] = -KY; }},
      {"dead piece", [](Position& p) { p.board[12] = KE; }},
      {"two pawns on a file", [](Position& p) { p.board[58] = -FU; }},
      {"keys", [](Position& p) { p.board[58] = FU; }},
      {"keys", [](Position& p) { p.hand_key ^= 1; }},
      {"material", [](Position& p) { p.material += 1; }},
  };
  for (const Case& c : cases) {
    // A fresh copy per case, so that the damage does not add up.
    Position p = base;
    c.breaks(p);
    const char* broken = position_is_ok(p);
    ASSERT_NE(broken, nullptr) << c.invariant;
    EXPECT_STREQ(broken, c.invariant);
  }
}
}  // namespace
