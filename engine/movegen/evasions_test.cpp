/*
 * Pins down the evasion generator, both through generate_evasions and through its two building
 * blocks, gen_moves_to and gen_block_drops, called directly. Results are compared as text in list
 * order, so a change in generation order fails here even when the set of moves is the same. The
 * last test runs leaves_king_safe over the generated list, because the generator may return
 * non-king moves that still leave the king in check.
 */
#include "movegen/evasions.h"

#include <gtest/gtest.h>

#include "movegen/legal.h"
#include "tests/support/movegen_fixture.h"
#include "tests/support/test_positions.h"

namespace {
TEST(EvasionsTest, ListsKingMovesCapturesBlocksThenDrops) {
  // An empty string stands both for no check and for a check without an answer, since the count is
  // 0 in either case. In the lance row the blocks are 5g and 5h: moves come square by square, but
  // drops come type by type, so both pawn drops precede the knight drops. In the bishop row 6f is
  // missing because the diagonal from 1a runs on through the lifted king's square.
  const ListCase cases[] = {
      {"not in check", board_of({{"5i", OU}, {"5a", -OU}, {"5e", -KI}}), BLACK, ""},
      {"adjacent gold, undefended", board_of({{"5i", OU}, {"5h", -KI}, {"4h", KI}, {"5a", -OU}}),
       BLACK, "5i5h 4h5h"},
      {"adjacent gold, defended",
       board_of({{"5i", OU}, {"5h", -KI}, {"5g", -GI}, {"4h", KI}, {"5a", -OU}}), BLACK, "4h5h"},
      {"lance three above: blocks and drops",
       board_of({{"5i", OU}, {"5f", -KY}, {"4i", KI}, {"9g", HI}, {"5a", -OU}},
                {{FU - 1, 1}, {KE - 1, 1}}),
       BLACK, "5i6h 5i4h 5i6i 9g5g 4i5h P*5g P*5h N*5g N*5h"},
      {"own pawn on the file bars pawn drops",
       board_of({{"5i", OU}, {"5f", -KY}, {"1a", -OU}, {"5c", FU}}, {{FU - 1, 1}, {GI - 1, 1}}),
       BLACK, "5i6h 5i4h 5i6i 5i4i S*5g S*5h"},
      {"rook on the rank: no escape along it through the king",
       board_of({{"5i", OU}, {"9i", -HI}, {"5a", -OU}, {"6h", FU}, {"4h", FU}, {"5h", FU}}), BLACK,
       ""},
      {"white king, black rook on the rank",
       board_of({{"5a", -OU}, {"1a", HI}, {"9i", OU}, {"3b", -KI}}, {{7 + KI - 1, 1}}), WHITE,
       "5a6b 5a5b 5a4b 3b3a G*4a G*3a G*2a"},
      {"bishop checks diagonally: block squares in ascending order",
       board_of({{"5e", OU}, {"1a", -KA}, {"9a", -OU}, {"2a", KI}}, {{HI - 1, 1}}), BLACK,
       "5e6d 5e5d 5e6e 5e4e 5e5f 5e4f 2a1a 2a2b R*2b R*3c R*4d"},
  };
  for (const ListCase& c : cases) {
    Position p = c.position;
    Move list[MAX_MOVES];
    const int n = generate_evasions(c.side, p, list);
    EXPECT_EQ(usi_list(list, n), c.expected) << c.name;
    EXPECT_TRUE(same_position(p, c.position)) << c.name << ": position changed";
  }
}

// The gold covers the other free squares around the king, so taking it is the single evasion. The
// king's cell is cleared during the search, so its code must be read before that, or the record
// would carry 0.
TEST(EvasionsTest, KingCaptureCarriesTheKingsCode) {
  Position p = board_of({{"5i", OU}, {"5h", -KI}, {"5a", -OU}});
  Move list[MAX_MOVES];
  ASSERT_EQ(generate_evasions(BLACK, p, list), 1);
  EXPECT_EQ(list[0].piece, OU);
  EXPECT_EQ(list[0].promote, 0);
}

TEST(EvasionsTest, MovesToTheCheckerTakeThePromotionFormsTheRulesAllow) {
  struct Case {
    const char* name;
    Position position;
    const char* target;
    const char* expected;
  };
  // Rook and bishop get only the promoting form when either end of the move is in the zone, while
  // a lance keeps both forms on rank 3 and loses the plain one on rank 2. The adjacent rook is
  // found by the step pass, and the ray pass must skip it or it would appear twice.
  const Case cases[] = {
      {"rook along rank 3", board_of({{"9c", HI}, {"5c", -FU}}), "5c", "9c5c+"},
      {"dragon along rank 3", board_of({{"9c", RY}, {"5c", -FU}}), "5c", "9c5c"},
      {"bishop from outside the zone", board_of({{"8f", KA}, {"5c", -FU}}), "5c", "8f5c+"},
      {"lance onto rank 3", board_of({{"5g", KY}, {"5c", -FU}}), "5c", "5g5c 5g5c+"},
      {"lance onto rank 2", board_of({{"5g", KY}, {"5b", -FU}}), "5b", "5g5b+"},
      {"silver and gold next to the target", board_of({{"6d", GI}, {"4d", KI}, {"5c", -FU}}), "5c",
       "6d5c 6d5c+ 4d5c"},
      {"king never moves here", board_of({{"5d", OU}, {"5c", -FU}}), "5c", ""},
      {"adjacent rook listed once", board_of({{"5d", HI}, {"5c", -FU}}), "5c", "5d5c+"},
      {"white knight onto rank 7", board_of({{"4e", -KE}, {"5g", FU}}), "5g", "4e5g 4e5g+"},
  };
  for (const Case& c : cases) {
    Move list[MAX_MOVES];
    // The target holds an enemy piece, so its sign gives the mover: a negative code on 5c means
    // BLACK moves, a positive one on 5g means WHITE.
    const int side = c.position.board[square_of(c.target)] < 0 ? BLACK : WHITE;
    const int n = gen_moves_to(side, c.position, square_of(c.target), list);
    EXPECT_EQ(usi_list(list, n), c.expected) << c.name;
  }
}

TEST(EvasionsTest, BlockDropsKeepTheDropRules) {
  const int8_t file5[] = {4, 13, 22};  // 5a 5b 5c
  const int8_t file6[] = {3, 12, 21};  // 6a 6b 6c
  const Position with_pawn = board_of({{"5g", FU}}, {{FU - 1, 1}, {KY - 1, 1}, {KE - 1, 1}});
  const Position with_to = board_of({{"5g", TO}}, {{FU - 1, 1}, {KY - 1, 1}, {KE - 1, 1}});
  Move list[MAX_MOVES];
  // The pawn on 5g is square 58, and 58 % 9 = 4 marks the file of 4, 13 and 22, so no pawn is
  // dropped. The lance loses square 4 (below 9), the knight 4 and 13 (below 18).
  int n = gen_block_drops(BLACK, with_pawn, list, file5, 3);
  EXPECT_EQ(usi_list(list, n), "L*5b L*5c N*5c");
  n = gen_block_drops(BLACK, with_pawn, list, file6, 3);
  EXPECT_EQ(usi_list(list, n), "P*6b P*6c L*6b L*6c N*6c");
  // A TO on the file does not mark it, because only a cell equal to the unpromoted pawn's code
  // does.
  n = gen_block_drops(BLACK, with_to, list, file5, 3);
  EXPECT_EQ(usi_list(list, n), "P*5b P*5c L*5b L*5c N*5c");
  const int8_t rank9[] = {76, 67, 58};  // 5i 5h 5g, as WHITE sees its last ranks
  const Position white = board_of({}, {{7 + FU - 1, 1}, {7 + KE - 1, 1}});
  // For WHITE the barred squares are at the top of the numbering: 76 is out for the pawn (72 and
  // up), 76 and 67 for the knight (63 and up). The drops keep the order given, here descending.
  n = gen_block_drops(WHITE, white, list, rank9, 3);
  EXPECT_EQ(usi_list(list, n), "P*5h P*5g N*5g");
}

TEST(EvasionsTest, DoubleCheckLeavesOnlyKingMovesLegal) {
  // Knight on 6g and rook on 5a both give check; the knight is found first.
  Position p = board_of({{"5i", OU}, {"6g", -KE}, {"5a", -HI}, {"1a", -OU}, {"7h", GI}, {"4h", KI}},
                        {{KI - 1, 1}});
  Move list[MAX_MOVES];
  // No square lies between a knight and the king, so the gold in hand yields no drop, and the
  // rook's file is never looked at.
  const int n = generate_evasions(BLACK, p, list);
  EXPECT_EQ(usi_list(list, n), "5i6h 5i6i 5i4i 7h6g");
  // Taking the knight with 7h6g leaves the rook's check along file 5 standing, so exactly the
  // moves that start from 5i must pass.
  for (int i = 0; i < n; ++i)
    EXPECT_EQ(leaves_king_safe(BLACK, p, list[i], true), list[i].from == square_of("5i"))
        << usi_list(list + i, 1);
}
}  // namespace
