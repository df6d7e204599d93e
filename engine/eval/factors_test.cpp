#include "eval/factors.h"

#include <gtest/gtest.h>

#include "eval/features.h"

namespace {
int square(int row, int col) { return row * 9 + col; }

// The king-pair factor of two pieces (signed codes, own pieces positive) on
// squares given as (row, column) offsets from a king on (row, col).
int32_t king_pair(int king_row, int king_col, int c1, int dy1, int dx1, int c2, int dy2, int dx2) {
  const int k = square(king_row, king_col);
  const int a = black_view_feature(c1, square(king_row + dy1, king_col + dx1));
  const int b = black_view_feature(c2, square(king_row + dy2, king_col + dx2));
  return king_pair_factor(king_pair_cell(k, a), king_pair_cell(k, b));
}

// Two pieces share a factor wherever the king stands, in either order and in
// the mirror image, as long as both lie in the window; otherwise the entry
// keeps the other factors only.
TEST(KingPairFactor, SharedByKindsAndOffsetsWithinTheWindow) {
  init_factor_layout();
  // Own gold one ahead and one to the left of a king on 2h, own silver straight ahead.
  const int32_t castle = king_pair(7, 7, KI, -1, -1, GI, -1, 0);
  ASSERT_NE(castle, 0);
  EXPECT_GE(castle, factor_layout().group_begin[GROUP_KING_PAIR]);
  EXPECT_LT(castle, factor_layout().group_begin[GROUP_KING_PAIR + 1]);
  const struct {
    const char* name;
    int32_t factor;
    bool same;
  } cases[] = {
      {"king elsewhere", king_pair(4, 3, KI, -1, -1, GI, -1, 0), true},
      {"pieces in the other order", king_pair(7, 7, GI, -1, 0, KI, -1, -1), true},
      {"mirror image", king_pair(7, 1, KI, -1, 1, GI, -1, 0), true},
      {"kinds swapped", king_pair(7, 7, GI, -1, -1, KI, -1, 0), false},
      {"an enemy gold", king_pair(7, 7, -KI, -1, -1, GI, -1, 0), false},
      {"gold further left", king_pair(7, 7, KI, -1, -2, GI, -1, 0), false},
  };
  for (const auto& c : cases) EXPECT_EQ(c.factor == castle, c.same) << c.name;

  // The window's edges: four rows ahead, two behind, four columns to either side.
  const struct {
    const char* name;
    int king_row, king_col, dy, dx;
    bool inside;
  } edges[] = {
      {"four ahead, four left", 6, 4, -4, -4, true},   {"five ahead", 6, 4, -5, 0, false},
      {"two behind, four right", 6, 4, 2, 4, true},    {"three behind", 5, 4, 3, 0, false},
      {"five to the side", 6, 3, 0, 5, false},
  };
  for (const auto& e : edges)
    EXPECT_EQ(king_pair(e.king_row, e.king_col, GI, e.dy, e.dx, KI, 0, 1) != 0, e.inside) << e.name;
  // A hand count has no cell.
  EXPECT_EQ(king_pair_cell(square(8, 4), pair_hand_own[0] + 1), 0);
}
}  // namespace
