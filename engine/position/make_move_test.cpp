/*
 * Plays moves through make_move and compares its incremental keys and material with values
 * computed from scratch. A table checks single drops, promotions, captures and king moves; two
 * more tests follow a hand to 18 pawns and back, and a five-move opening. The fixture sets the
 * global key table before positions are built, since their stored keys depend on it.
 */
#include "position/make_move.h"

#include <gtest/gtest.h>

#include "position/keys.h"
#include "position/material.h"
#include "position/start_position.h"
#include "tests/support/test_keys.h"
#include "tests/support/test_moves.h"
#include "tests/support/test_positions.h"

namespace {
// Recomputes on a copy because compute_keys overwrites both keys, and `p` must keep its
// incremental ones for the comparison.
void expect_consistent(const Position& p) {
  Position full = p;
  compute_keys(full);
  EXPECT_EQ(p.board_key, full.board_key);
  EXPECT_EQ(p.hand_key, full.hand_key);
  EXPECT_EQ(p.material, compute_material(p));
}

struct MakeMoveCase {
  const char* name;
  Position before;
  int side;
  Move move;
  int to_code;  // code on the destination afterwards
  // Signed from BLACK's point of view, so WHITE's gains are negative.
  int material_change;
  // BLACK's hand is 0..6 and WHITE's 7..13, in type order from FU; a bishop taken by WHITE is 7 +
  // 5 = 12.
  int hand_index;  // hand that changes, or -1
  int hand_change;
  int king_black, king_white;  // king squares afterwards
};

class MakeMoveTest : public ::testing::Test {
 protected:
  void SetUp() override { use_default_test_keys(); }
};

TEST_F(MakeMoveTest, CasesAgreeWithFullRecomputation) {
  // A capture counts twice, on the board and in the hand: a gold gives 444 + 444 = 888. A promoted
  // piece enters the hand unpromoted, so taking TO gives 534 + 87 = 621, while promoting a pawn
  // gains 534 - 87 = 447. A king joins no hand and counts once, 15000.
  const MakeMoveCase cases[] = {
      {"white pawn drop", position_with({}, {{7, 2}}), WHITE, drop_move(FU, 40), -FU, 0, 7, -1,
       76, 4},
      {"black rook drop", position_with({}, {{6, 1}}), BLACK, drop_move(HI, 0), HI, 0, 6, -1,
       76, 4},
      {"black takes dragon", position_with({{40, GI}, {31, -RY}}, {}), BLACK,
       board_move(40, 31), GI, 1587, 6, 1, 76, 4},
      {"white promotes bishop", position_with({{16, -KA}}, {}), WHITE,
       board_move(16, 64, true), -UM, -258, -1, 0, 76, 4},
      {"black pawn promotes taking gold", position_with({{31, FU}, {22, -KI}}, {}),
       BLACK, board_move(31, 22, true), TO, 447 + 888, 4, 1, 76, 4},
      {"white takes promoted knight", position_with({{30, -GI}, {39, NK}}, {}), WHITE,
       board_move(30, 39), -GI, -776, 9, 1, 76, 4},
      {"white takes horse, promotes lance", position_with({{63, -KY}, {72, UM}}, {}),
       WHITE, board_move(63, 72, true), -NY, -1396 - 256, 12, 1, 76, 4},
      {"black king steps", position_with({}, {}), BLACK, board_move(76, 67), OU, 0, -1, 0,
       67, 4},
      {"white king takes", position_with({{13, GI}}, {}), WHITE, board_move(4, 13), -OU,
       -738, 10, 1, 76, 13},
      {"black takes the king", position_with({{13, KI}}, {}), BLACK, board_move(13, 4),
       KI, 15000, -1, 0, 76, 4},
      {"eighteenth pawn into hand", position_with({{40, KI}, {31, -TO}}, {{0, 17}}),
       BLACK, board_move(40, 31), KI, 621, 0, 1, 76, 4},
      {"drop from eighteen pawns", position_with({}, {{7, 18}}), WHITE, drop_move(FU, 50), -FU,
       0, 7, -1, 76, 4},
  };
  for (const MakeMoveCase& c : cases) {
    SCOPED_TRACE(c.name);
    Position p = c.before;
    const int from = c.move.from;
    EXPECT_EQ(make_move(c.side, p, c.move), 0);
    EXPECT_EQ(p.board[c.move.to], c.to_code);
    // A drop stores -type in `from`, which is no board index.
    if (from >= 0) {
      EXPECT_EQ(p.board[from], EMPTY);
    }
    EXPECT_EQ(p.material - c.before.material, c.material_change);
    // Checks all fourteen counts, so a change in the wrong hand shows; with hand_index -1 none may
    // change.
    for (int i = 0; i < 14; ++i)
      EXPECT_EQ(p.hands[i] - c.before.hands[i], i == c.hand_index ? c.hand_change : 0) << i;
    EXPECT_EQ(p.king_square[BLACK], c.king_black);
    EXPECT_EQ(p.king_square[WHITE], c.king_white);
    expect_consistent(p);
  }
}

// Going to 18 pawns in hand and back must land on the very keys of 17.
TEST_F(MakeMoveTest, HandOfEighteenAndBackRestoresHandKey) {
  Position p = position_with({{40, KI}, {31, -TO}}, {{0, 17}});
  const uint64_t hand_key_17 = p.hand_key;
  make_move(BLACK, p, board_move(40, 31));
  EXPECT_NE(p.hand_key, hand_key_17);
  // BLACK moves twice running; make_move takes the side as an argument and keeps no turn.
  make_move(BLACK, p, drop_move(FU, 58));
  EXPECT_EQ(p.hands[0], 17);
  EXPECT_EQ(p.hand_key, hand_key_17);
  expect_consistent(p);
}

TEST_F(MakeMoveTest, OpeningSequenceStaysConsistent) {
  Position p;
  set_start_position(p);
  // 7g7f 3c3d 8h2b+ 3a2b B*4e: a bishop trade, a promotion capture and a drop.
  const Move line[] = {board_move(56, 47), board_move(24, 33), board_move(64, 16, true),
                       board_move(6, 16), drop_move(KA, 41)};
  int side = BLACK;
  for (const Move& m : line) {
    make_move(side, p, m);
    expect_consistent(p);
    side = 1 - side;
  }
  EXPECT_EQ(p.board[41], KA);
  EXPECT_EQ(p.board[16], -GI);
  EXPECT_EQ(p.hands[5], 0);
  EXPECT_EQ(p.hands[12], 1);
  // The promotion capture gains 1138 + 258 and losing the horse costs 1396, which cancels; the
  // drop only moves a bishop from hand to board.
  EXPECT_EQ(p.material, 0);
}
}  // namespace
