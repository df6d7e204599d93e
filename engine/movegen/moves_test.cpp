/*
 * These tests fix the exact output of generate_moves: which records it writes, in which order, and
 * where it stops. Most compare the whole list as USI text, so a changed scan order or target table
 * fails them even when the set of moves stays the same. The drop tests check counts derived from
 * the number of empty squares, and the last test compares a truncated list with the same list
 * generated into a larger buffer.
 */
#include "movegen/moves.h"

#include <gtest/gtest.h>

#include <cstring>

#include "position/start_position.h"
#include "tests/support/movegen_fixture.h"

namespace {
TEST(MovesTest, StartPositionListInGenerationOrder) {
  Position p;
  set_start_position(p);
  Move list[MAX_MOVES];
  const int n = generate_moves(BLACK, p, list);
  // Origins ascend from 9g to 1i, so the pawns come first, then the rook, then the back rank. The
  // bishop and the knights are absent because their own pawns block them.
  EXPECT_EQ(usi_list(list, n),
            "9g9f 8g8f 7g7f 6g6f 5g5f 4g4f 3g3f 2g2f 1g1f 2h3h 2h4h 2h5h 2h6h 2h7h 2h1h 9i9h "
            "7i7h 7i6h 6i7h 6i6h 6i5h 5i6h 5i5h 5i4h 4i5h 4i4h 4i3h 3i4h 3i3h 1i1h");
  // The position is symmetric, so WHITE has the same 30 moves; only the count is compared.
  EXPECT_EQ(generate_moves(WHITE, p, list), 30);
}

TEST(MovesTest, PieceMovesWithTheirPromotionForms) {
  // The expected texts carry the promotion policy. The lance on 5e moves plainly to 5d, in both
  // forms to 5c, and only promoting to 5b and 5a. For WHITE the ranks are mirrored: the lance on
  // 1a has both forms on 1g and only the promoting one on 1h and 1i.
  const ListCase cases[] = {
      {"silver entering rank 3", board_of({{"4d", GI}}), BLACK,
       "4d5c 4d5c+ 4d4c 4d4c+ 4d3c 4d3c+ 4d5e 4d3e"},
      {"silver leaving the zone", board_of({{"4c", GI}}), BLACK,
       "4c5b 4c5b+ 4c4b 4c4b+ 4c3b 4c3b+ 4c5d 4c5d+ 4c3d 4c3d+"},
      {"pawn always promotes", board_of({{"5d", FU}}), BLACK, "5d5c+"},
      {"lance: both forms on rank 3 only", board_of({{"5e", KY}}), BLACK,
       "5e5d 5e5c 5e5c+ 5e5b+ 5e5a+"},
      {"knight onto rank 3", board_of({{"5e", KE}}), BLACK, "5e6c 5e6c+ 5e4c 5e4c+"},
      {"knight onto rank 2", board_of({{"5d", KE}}), BLACK, "5d6b+ 5d4b+"},
      {"bishop from the zone", board_of({{"2b", KA}}), BLACK,
       "2b3a+ 2b1a+ 2b3c+ 2b4d+ 2b5e+ 2b6f+ 2b7g+ 2b8h+ 2b9i+ 2b1c+"},
      {"horse never promotes", board_of({{"2b", UM}}), BLACK,
       "2b3b 2b1b 2b2a 2b2c 2b3a 2b1a 2b3c 2b4d 2b5e 2b6f 2b7g 2b8h 2b9i 2b1c"},
      {"dragon: diagonal steps, then the rook rays", board_of({{"2b", RY}, {"2e", -FU}}), BLACK,
       "2b3a 2b1a 2b3c 2b1c 2b2a 2b2c 2b2d 2b2e 2b3b 2b4b 2b5b 2b6b 2b7b 2b8b 2b9b 2b1b"},
      {"gold entering the zone", board_of({{"5d", KI}}), BLACK, "5d6c 5d5c 5d4c 5d6d 5d4d 5d5e"},
      {"promoted pawn entering the zone", board_of({{"5d", TO}}), BLACK,
       "5d6c 5d5c 5d4c 5d6d 5d4d 5d5e"},
      {"rook hemmed in by its own pieces",
       board_of({{"5e", HI}, {"5d", FU}, {"6e", FU}, {"4e", FU}, {"5f", KI}}), BLACK,
       "5d5c+ 6e6d 4e4d 5f6f 5f4f 5f5g"},
      {"rook stops on the enemy piece", board_of({{"9i", HI}, {"9h", -FU}, {"8i", FU}}), BLACK,
       "9i9h 8i8h"},
      {"white lance and knight", board_of({{"1a", -KY}, {"5e", -KE}}), WHITE,
       "1a1b 1a1c 1a1d 1a1e 1a1f 1a1g 1a1g+ 1a1h+ 1a1i+ 5e6g 5e6g+ 5e4g 5e4g+"},
      {"white pawn", board_of({{"5f", -FU}, {"4g", -FU}}), WHITE, "5f5g+ 4g4h+"},
  };
  for (const ListCase& c : cases) {
    Move list[MAX_MOVES];
    const int n = generate_moves(c.side, c.position, list);
    EXPECT_EQ(usi_list(list, n), c.expected) << c.name;
  }
}

// Counts the drops of `type` and whether one lands on `file`.
struct DropSummary {
  // Drops of the requested type, on any file.
  int count = 0;
  // True once one of those drops lands on the requested file.
  bool on_file = false;
};
// A drop is recorded with the negated piece type in `from`, so `type` is passed as a positive code
// for either side.
DropSummary drops_of(const Move* list, int n, int type, int file) {
  DropSummary s;
  for (int i = 0; i < n; ++i)
    if (list[i].from == -type) {
      ++s.count;
      // Columns run from file 9 to file 1: square 31 (5d) has 31 % 9 = 4, which gives file 5.
      s.on_file = s.on_file || 9 - list[i].to % 9 == file;
    }
  return s;
}

TEST(MovesTest, DropsFollowTheBoardMovesAndKeepTheDropRules) {
  // Kings on 5i and 5a; BLACK holds P L N S.
  const Position p =
      board_of({{"5i", OU}, {"5a", -OU}}, {{FU - 1, 1}, {KY - 1, 1}, {KE - 1, 1}, {GI - 1, 1}});
  Move list[MAX_MOVES];
  const int n = generate_moves(BLACK, p, list);
  // The kings leave 79 empty squares. A pawn or lance loses the 8 empty ones on rank 1, leaving
  // 71; a knight loses 17 on ranks 1 and 2, leaving 62; a silver may use all 79. The 5 are king
  // moves.
  ASSERT_EQ(n, 5 + 71 + 71 + 62 + 79);
  EXPECT_EQ(usi_list(list, 7), "5i6h 5i5h 5i4h 5i6i 5i4i P*9b P*8b");
  // The offsets skip whole blocks of the sum above: 5 + 71 is the first lance drop, 5 + 142 the
  // first knight drop and 5 + 204 the first silver drop.
  EXPECT_EQ(usi_list(list + 5 + 71, 1), "L*9b");
  EXPECT_EQ(usi_list(list + 5 + 142, 1), "N*9c");
  EXPECT_EQ(usi_list(list + 5 + 204, 2), "S*9a S*8a");
  for (int i = 5; i < n; ++i) EXPECT_EQ(list[i].promote, 0);

  // The same for WHITE: no FU or KY on rank 9, no KE on ranks 8-9.
  const Position w =
      board_of({{"5i", OU}, {"5a", -OU}}, {{7 + FU - 1, 1}, {7 + KY - 1, 1}, {7 + KE - 1, 1}});
  const int nw = generate_moves(WHITE, w, list);
  ASSERT_EQ(nw, 5 + 71 + 71 + 62);
  for (int i = 5; i < nw; ++i) {
    // Squares from 63 on are rank 8 and squares from 72 on are rank 9, so one bound per type
    // expresses the rule.
    const int limit = list[i].from == -KE ? 63 : 72;
    EXPECT_LT(list[i].to, limit) << usi_list(list + i, 1);
  }
}

TEST(MovesTest, PawnDropsSkipFilesWithAnUnpromotedPawn) {
  Move list[MAX_MOVES];
  const Position pawn = board_of({{"5g", FU}}, {{FU - 1, 1}});
  int n = generate_moves(BLACK, pawn, list);
  EXPECT_FALSE(drops_of(list, n, FU, 5).on_file);
  // File 5 is closed completely, and each of the other eight files offers ranks 2 to 9.
  EXPECT_EQ(drops_of(list, n, FU, 5).count, 8 * 8);
  const Position promoted = board_of({{"5c", TO}}, {{FU - 1, 1}});
  n = generate_moves(BLACK, promoted, list);
  EXPECT_TRUE(drops_of(list, n, FU, 5).on_file);
  const Position enemy_pawn = board_of({{"5c", -FU}}, {{FU - 1, 1}});
  n = generate_moves(BLACK, enemy_pawn, list);
  // Only an own unpromoted pawn closes a file. The enemy pawn merely occupies 5c, one of the 72
  // squares on ranks 2 to 9.
  EXPECT_EQ(drops_of(list, n, FU, 5).count, 9 * 8 - 1);
}

TEST(MovesTest, CapacityGuardKeepsTheListPrefix) {
  // More pseudo-legal records than a search list holds: a constructed board with more
  // dragons and horses than the game has, and a full hand.
  const Position p = board_of(
      {{"8a", RY},
       {"6b", RY},
       {"4c", RY},
       {"7d", RY},
       {"5e", UM},
       {"3f", RY},
       {"9g", RY},
       {"2h", RY},
       {"2a", RY},
       {"1d", RY},
       {"5i", OU},
       {"1a", -OU}},
      {{FU - 1, 1}, {KY - 1, 1}, {KE - 1, 1}, {GI - 1, 1}, {KI - 1, 1}, {KA - 1, 1}, {HI - 1, 1}});
  static Move full[MOVE_BUFFER_CAPACITY];
  const int all = generate_moves(BLACK, p, full, MOVE_BUFFER_CAPACITY);
  // The margin makes sure that the guard really cuts something off; otherwise the comparisons
  // below would prove nothing.
  ASSERT_GT(all, MAX_MOVES + 20);

  static Move list[MAX_MOVES + 50];
  // 77 is the square 4i, which is empty in this position, so no generated record can have it as
  // its origin.
  for (Move& m : list) m.from = 77;  // sentinel past the end
  EXPECT_EQ(generate_moves(BLACK, p, list), MAX_MOVES);
  // Only the first four bytes are compared, because put_move writes no others.
  for (int i = 0; i < MAX_MOVES; ++i) ASSERT_EQ(std::memcmp(&list[i], &full[i], 4), 0) << i;
  for (int i = MAX_MOVES; i < MAX_MOVES + 50; ++i) ASSERT_EQ(list[i].from, 77) << i;

  // A capacity that ends inside one piece's moves cuts there.
  for (Move& m : list) m.from = 77;
  // The dragon on 8a is scanned first and has more than seven moves, so the limit falls among its
  // records.
  EXPECT_EQ(generate_moves(BLACK, p, list, 7), 7);
  EXPECT_EQ(usi_list(list, 7), usi_list(full, 7));
  EXPECT_EQ(list[7].from, 77);
}
}  // namespace
