/*
 * These tests hold generate_legal_moves, is_legal_move and is_legal_by_rules to small constructed
 * positions. Each builds a board and compares a whole move list as text, or asks about single
 * moves, so that both the content and the order of the list are fixed. They cover pins, checks,
 * adjacent kings, a mating pawn drop and the promotion forms that the rules allow but the
 * generators leave out.
 */
#include "movegen/legal.h"

#include <gtest/gtest.h>

#include "tests/support/movegen_fixture.h"
#include "tests/support/test_positions.h"

namespace {
TEST(LegalMovesTest, PinnedPieceMovesOnlyAlongThePin) {
  const Position p = board_of({{"5i", OU}, {"5h", KI}, {"5a", -HI}, {"1a", -OU}});
  Move list[MAX_MOVES];
  const int n = generate_legal_moves(BLACK, p, list);
  // The gold shields 5i from the rook on 5a, so its diagonal and sideways steps would open the
  // file. The king has four moves because 5h is occupied by its own gold.
  EXPECT_EQ(usi_list(list, n), "5h5g 5i6h 5i4h 5i6i 5i4i");
  EXPECT_TRUE(is_legal_move(BLACK, p, usi_move("5h5g", BLACK, p)));
  EXPECT_FALSE(is_legal_move(BLACK, p, usi_move("5h6h", BLACK, p)));
}

TEST(LegalMovesTest, InCheckTheListComesFromTheEvasions) {
  // The lance on 5f checks; only king moves, blocks and drops on 5g/5h answer it.
  const Position p =
      board_of({{"5i", OU}, {"5f", -KY}, {"4i", KI}, {"9g", HI}, {"5a", -OU}}, {{FU - 1, 1}});
  Move list[MAX_MOVES];
  const int n = generate_legal_moves(BLACK, p, list);
  // King moves come first here, although generate_moves would start with the rook on 9g, the
  // lowest origin square. 5i5h is missing because 5h stays on the lance's line.
  EXPECT_EQ(usi_list(list, n), "5i6h 5i4h 5i6i 9g5g 4i5h P*5g P*5h");
  EXPECT_FALSE(is_legal_move(BLACK, p, usi_move("9g9f", BLACK, p)));
}

TEST(LegalMovesTest, MatingPawnDropCountsLikeAnyMove) {
  // P*1b is defended by the gold on 1c; the king on 1a has no escape.
  const Position p =
      board_of({{"1a", -OU}, {"2a", -KY}, {"2b", -GI}, {"1c", KI}, {"5i", OU}}, {{FU - 1, 1}});
  EXPECT_TRUE(is_legal_move(BLACK, p, usi_move("P*1b", BLACK, p)));
  Position after = p;
  // Only the board is edited, so the pawn also stays in BLACK's hand; that cannot change WHITE's
  // replies.
  after.board[square_of("1b")] = FU;
  Move list[MAX_MOVES];
  EXPECT_EQ(generate_legal_moves(WHITE, after, list), 0);
}

TEST(LegalMovesTest, KingMayNotStepNextToTheEnemyKing) {
  const Position p = board_of({{"5e", OU}, {"5c", -OU}});
  Move list[MAX_MOVES];
  const int n = generate_legal_moves(BLACK, p, list);
  // The enemy king covers 6d, 5d and 4d, which leaves five of the eight steps.
  EXPECT_EQ(usi_list(list, n), "5e6e 5e4e 5e6f 5e5f 5e4f");
}

TEST(LegalMovesTest, UngeneratedFormsAreNotLegal) {
  // The bishop must promote when it enters the zone; the non-promoting text is refused.
  const Position p =
      position_from_sfen("lnsgkgsnl/1r5b1/pppppp1pp/6p2/9/2P6/PP1PPPPPP/1B5R1/LNSGKGSNL b - 1");
  EXPECT_TRUE(is_legal_move(BLACK, p, usi_move("8h2b+", BLACK, p)));
  EXPECT_FALSE(is_legal_move(BLACK, p, usi_move("8h2b", BLACK, p)));
}
TEST(LegalMovesTest, RulesAllowTheNonPromotingFormsTheGeneratorsLeaveOut) {
  const Position p = board_of({{"5i", OU},
                               {"5a", -OU},
                               {"1d", FU},
                               {"2b", FU},
                               {"9c", KY},
                               {"8d", KE},
                               {"7d", GI},
                               {"6e", KA},
                               {"3d", HI}});
  // `generated` is the answer expected from is_legal_move, `by_rules` the one from
  // is_legal_by_rules. They differ for 1d1c, 9c9b, 6e4c and 3d3a, forms the generators omit. Both
  // are false for 2b2a, 9c9a and 8d7b, where the piece could never move again, and for 3d4d+,
  // which does not touch the zone.
  struct Case {
    const char* move;
    bool generated;
    bool by_rules;
  };
  const Case cases[] = {
      {"1d1c+", true, true},  {"1d1c", false, true},   {"2b2a+", true, true},
      {"2b2a", false, false}, {"9c9b+", true, true},   {"9c9b", false, true},
      {"9c9a", false, false}, {"8d7b+", true, true},   {"8d7b", false, false},
      {"7d7c", true, true},   {"7d7c+", true, true},   {"6e4c+", true, true},
      {"6e4c", false, true},  {"3d3a+", true, true},   {"3d3a", false, true},
      {"3d4d", true, true},   {"3d4d+", false, false}, {"5i5h", true, true},
  };
  for (const Case& c : cases) {
    const Move m = usi_move(c.move, BLACK, p);
    EXPECT_EQ(is_legal_move(BLACK, p, m), c.generated) << c.move;
    EXPECT_EQ(is_legal_by_rules(BLACK, p, m), c.by_rules) << c.move;
  }
}
}  // namespace
