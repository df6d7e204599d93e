/*
 * Pins down the start position by its kings, major pieces, empty hands and symmetry, and checks
 * that the king scan reports a missing king.
 */
#include "position/position.h"

#include <gtest/gtest.h>

#include "position/material.h"
#include "position/start_position.h"
#include "tests/support/test_keys.h"

namespace {
TEST(StartPosition, Facts) {
  use_default_test_keys();
  Position p;
  set_start_position(p);
  EXPECT_EQ(p.material, 0);
  // 5i is (9 - 1) * 9 + 9 - 5 = 76, and 5a is 4.
  EXPECT_EQ(p.king_square[BLACK], 76);
  EXPECT_EQ(p.king_square[WHITE], 4);
  EXPECT_EQ(p.board[make_square(7, 7)], FU);
  EXPECT_EQ(p.board[make_square(8, 8)], KA);
  EXPECT_EQ(p.board[make_square(2, 8)], HI);
  EXPECT_EQ(p.board[make_square(8, 2)], -HI);
  EXPECT_EQ(p.board[make_square(2, 2)], -KA);
  for (int i = 0; i < 14; ++i) EXPECT_EQ(p.hands[i], 0);
  // Mirror symmetry through square 80 - s with the colours swapped.
  for (int sq = 0; sq < 81; ++sq) EXPECT_EQ(p.board[sq], -p.board[80 - sq]) << sq;
}

TEST(StartPosition, FindKingSquaresReportsMissingKing) {
  Position p;
  set_start_position(p);
  // The stored white king square is still 4 here, so -1 below shows that the scan clears old
  // values.
  p.board[4] = EMPTY;
  find_king_squares(p);
  EXPECT_EQ(p.king_square[BLACK], 76);
  EXPECT_EQ(p.king_square[WHITE], -1);
}
}  // namespace
