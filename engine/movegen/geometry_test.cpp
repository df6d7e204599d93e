/*
 * Checks the geometry tables in two ways. Lists, promotion rules, line relations and single-step
 * reaches are compared with values written out by hand, mostly around square 40 (5e) and at
 * corners and edges. The neighbour masks and knight cells are instead compared with step_attack
 * and near_squares on the whole board, so those checks rest on the hand-written ones for the
 * tables they trust. The tests only read the shared tables.
 */
#include "movegen/geometry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <initializer_list>
#include <vector>

#include "position/piece.h"

// The tables are built at process start, by tests/support/movegen_fixture.cpp.
namespace {
// Copies the first count entries and leaves out the zero tail, which the edge test checks
// separately. Widening to int makes a failure print square numbers rather than characters.
std::vector<int> entries(const SquareList& list) {
  std::vector<int> out(list.squares, list.squares + list.count);
  return out;
}

// Vector equality makes order part of the check. The near lists hold 23 before 21, while the
// knight pattern gives 21 before 23, so the two orders must not be swapped or unified.
TEST(GeometryTest, ListsHoldTheirSquaresInPatternOrder) {
  struct Case {
    const char* name;
    const SquareList& list;
    std::vector<int> expected;
  };
  const Case cases[] = {
      {"ray_down_right of 9a", ray_down_right[0], {10, 20, 30, 40, 50, 60, 70, 80}},
      {"ray_up of 5e", ray_up[40], {31, 22, 13, 4}},
      {"ray_left of 5e", ray_left[40], {39, 38, 37, 36}},
      {"BLACK knight of 5e", step_targets[BLACK][STEP_KNIGHT][40], {21, 23}},
      {"WHITE knight of 5e", step_targets[WHITE][STEP_KNIGHT][40], {57, 59}},
      {"WHITE silver of 5e", step_targets[WHITE][STEP_SILVER][40], {48, 49, 50, 30, 32}},
      {"BLACK gold of 5e", step_targets[BLACK][STEP_GOLD][40], {30, 31, 32, 39, 41, 49}},
      {"WHITE gold of 5e", step_targets[WHITE][STEP_GOLD][40], {48, 49, 50, 39, 41, 31}},
      {"BLACK king of 9a", step_targets[BLACK][STEP_KING][0], {1, 9, 10}},
      {"ortho of 1i", step_targets[WHITE][STEP_ORTHO][80], {79, 71}},
      {"BLACK near 5e", near_squares[BLACK][40], {30, 31, 32, 39, 40, 41, 48, 49, 50, 23, 21}},
      {"WHITE near 5e", near_squares[WHITE][40], {30, 31, 32, 39, 40, 41, 48, 49, 50, 59, 57}},
      {"BLACK near 9a", near_squares[BLACK][0], {0, 1, 9, 10}},
      {"WHITE near 9a", near_squares[WHITE][0], {0, 1, 9, 10, 19}},
  };
  for (const Case& c : cases) EXPECT_EQ(entries(c.list), c.expected) << c.name;
}

// The index i serves as a column for the vertical rays and as a row for the horizontal ones. A
// BLACK knight needs two rows ahead, so its lists are empty on ranks 1 and 2.
TEST(GeometryTest, ListsStopAtEveryEdge) {
  for (int i = 0; i < 9; ++i) {
    EXPECT_EQ(ray_up[i].count, 0);             // rank 1
    EXPECT_EQ(ray_down[72 + i].count, 0);      // rank 9
    EXPECT_EQ(ray_left[9 * i].count, 0);       // file 9
    EXPECT_EQ(ray_right[9 * i + 8].count, 0);  // file 1
    EXPECT_EQ(step_targets[BLACK][STEP_KNIGHT][i].count, 0);
    EXPECT_EQ(step_targets[BLACK][STEP_KNIGHT][9 + i].count, 0);
    EXPECT_EQ(step_targets[WHITE][STEP_KNIGHT][72 + i].count, 0);
  }
  // Unused entries stay zero, so a 17-byte record compares whole.
  for (int sq = 0; sq < 81; ++sq)
    for (int dir = 0; dir < 8; ++dir)
      for (int i = rays[dir][sq].count; i < 16; ++i) ASSERT_EQ(rays[dir][sq].squares[i], 0);
}

// Each rule is checked on all nine files, as it may depend on the rank alone. WHITE's row is the
// mirror of BLACK's: its knight on rank 7 has relative row 2, so promotion is optional, and ranks
// 8 and 9 force it.
TEST(GeometryTest, PromotionRuleByRank) {
  struct Case {
    int side;
    int type;
    int by_rank[9];  // rank 1..9
  };
  const Case cases[] = {
      {BLACK, FU, {2, 2, 2, 0, 0, 0, 0, 0, 0}}, {BLACK, KY, {2, 2, 1, 0, 0, 0, 0, 0, 0}},
      {BLACK, KE, {2, 2, 1, 0, 0, 0, 0, 0, 0}}, {BLACK, GI, {1, 1, 1, 0, 0, 0, 0, 0, 0}},
      {BLACK, KA, {2, 2, 2, 0, 0, 0, 0, 0, 0}}, {BLACK, HI, {2, 2, 2, 0, 0, 0, 0, 0, 0}},
      {WHITE, KE, {0, 0, 0, 0, 0, 0, 1, 2, 2}}, {WHITE, GI, {0, 0, 0, 0, 0, 0, 1, 1, 1}},
      {WHITE, HI, {0, 0, 0, 0, 0, 0, 2, 2, 2}},
  };
  for (const Case& c : cases)
    for (int rank = 1; rank <= 9; ++rank)
      for (int file = 1; file <= 9; ++file)
        EXPECT_EQ(promotion_rule[c.side][c.type][make_square(file, rank)], c.by_rank[rank - 1])
            << "side " << c.side << " type " << c.type << " rank " << rank;
  // Gold, king, the promoted types and the unused indices 0 and 15 must read 0 even inside the
  // zone.
  for (int side = 0; side < 2; ++side)
    for (int type : std::initializer_list<int>{0, KI, OU, TO, NY, NK, NG, UM, RY, 15})
      for (int sq = 0; sq < 81; ++sq) EXPECT_EQ(promotion_rule[side][type][sq], 0);
}

// The same pair changes kind with the side: from 40, square 4 is ahead for BLACK (1) and behind
// for WHITE (2). Squares 3 and 57 share no line with 40, having row and column gaps of 4 and 1,
// and of 2 and 1. From 8 to 72 both gaps are 8, the full diagonal.
TEST(GeometryTest, LineRelation) {
  struct Case {
    int side, e, f, expected;
  };
  const Case cases[] = {
      {BLACK, 40, 4, 1},  {WHITE, 40, 4, 2},  {BLACK, 40, 76, 2}, {WHITE, 40, 76, 1},
      {BLACK, 40, 36, 2}, {WHITE, 40, 36, 2}, {BLACK, 40, 0, 4},  {WHITE, 40, 80, 4},
      {BLACK, 40, 40, 0}, {BLACK, 40, 3, 0},  {WHITE, 40, 57, 0}, {BLACK, 8, 72, 4},
  };
  for (const Case& c : cases)
    EXPECT_EQ(line_relation[c.side][c.e][c.f], c.expected) << c.side << " " << c.e << " " << c.f;
}

// Sliding types must show only their adjacent squares, so the lance on 40 has a single target.
TEST(GeometryTest, StepAttackMatchesEachTypesReach) {
  // Scans targets in ascending order, so the expected lists are sorted by square, not in pattern
  // order.
  auto reached = [](int side, int type, int from) {
    std::vector<int> out;
    for (int to = 0; to < 81; ++to)
      if (step_attack[side][type][from][to]) out.push_back(to);
    return out;
  };
  EXPECT_EQ(reached(BLACK, KY, 40), (std::vector<int>{31}));
  EXPECT_EQ(reached(WHITE, KY, 40), (std::vector<int>{49}));
  EXPECT_EQ(reached(BLACK, KA, 40), (std::vector<int>{30, 32, 48, 50}));
  EXPECT_EQ(reached(BLACK, HI, 40), (std::vector<int>{31, 39, 41, 49}));
  EXPECT_EQ(reached(WHITE, UM, 40), (std::vector<int>{30, 31, 32, 39, 41, 48, 49, 50}));
  EXPECT_EQ(reached(BLACK, RY, 40), (std::vector<int>{30, 31, 32, 39, 41, 48, 49, 50}));
  EXPECT_EQ(reached(BLACK, NK, 40), (std::vector<int>{30, 31, 32, 39, 41, 49}));
  for (int side = 0; side < 2; ++side)
    for (int from = 0; from < 81; ++from) {
      EXPECT_TRUE(reached(side, 0, from).empty());
      EXPECT_TRUE(reached(side, 15, from).empty());
    }
}

TEST(GeometryTest, NeighbourReachAndKnightCellsAgreeWithStepAttackOnEverySquare) {
  for (int to = 0; to < 81; ++to) {
    for (int code = -14; code <= 14; ++code) {
      if (code == 0) continue;
      const int owner = code > 0 ? BLACK : WHITE, type = code > 0 ? code : -code;
      for (int cell = 0; cell < 81; ++cell) {
        // Keeps cell - to within -10..10, so the shift below stays within 0..20, and excludes
        // pairs such as 8 and 9 that differ by 1 but lie on different ranks.
        if (!neighbour_sets[to].has(cell)) continue;
        const bool reach = (neighbour_reach[code + 16] >> (cell - to + 10)) & 1;
        EXPECT_EQ(reach, step_attack[owner][type][cell][to] != 0) << code << " " << cell << "->" << to;
      }
    }
    for (int side = 0; side < 2; ++side) {
      std::vector<int> expected;
      // Picks knight cells by their row distance of exactly 2, without relying on where the 3x3
      // block ends in the list.
      for (int cell : entries(near_squares[1 - side][to]))
        if (std::abs(cell / 9 - to / 9) == 2) expected.push_back(cell);
      // Skips the -1 slots; comparing the vectors then checks the order of the cells too.
      std::vector<int> got;
      for (int k = 0; k < 2; ++k)
        if (knight_cells[side][to][k] >= 0) got.push_back(knight_cells[side][to][k]);
      EXPECT_EQ(got, expected) << side << " " << to;
      for (int cell : got) EXPECT_TRUE(step_attack[side][KE][cell][to]);
    }
  }
}

// Running over both signs also proves that a side's predicate rejects enemy sliders and the empty
// code. WHITE's tables are read at -code, so one expected value serves both sides.
TEST(GeometryTest, SliderPredicates) {
  for (int code = -15; code <= 15; ++code) {
    bool forward = code == KY || code == HI || code == RY;
    bool rook = code == HI || code == RY;
    bool bishop = code == KA || code == UM;
    EXPECT_EQ(is_forward_slider[BLACK][code], forward) << code;
    EXPECT_EQ(is_forward_slider[WHITE][-code], forward) << code;
    EXPECT_EQ(is_rook_slider[BLACK][code], rook) << code;
    EXPECT_EQ(is_rook_slider[WHITE][-code], rook) << code;
    EXPECT_EQ(is_bishop_slider[BLACK][code], bishop) << code;
    EXPECT_EQ(is_bishop_slider[WHITE][-code], bishop) << code;
  }
}
}  // namespace
