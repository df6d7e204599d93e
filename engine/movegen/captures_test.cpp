/*
 * Compares the generated captures, written out as one text, with the expected text for each board,
 * so a missing, extra or misplaced move fails the case. The boards cover promotion forms, blocked
 * lines, capture of a king and both sides; the start position must give no captures at all.
 */
#include "movegen/captures.h"

#include <gtest/gtest.h>

#include "position/start_position.h"
#include "tests/support/movegen_fixture.h"

namespace {
TEST(CapturesTest, ListsCapturesInBoardOrderWithPromotionForms) {
  // In the origin order case the silver on 2c (square 25) precedes the RY on 5e (square 40), whose
  // step capture on 4d comes before its rays up, down, left and right. The knight on 6g adds
  // nothing: it reaches only 5e, its own piece, and the empty 7e.
  const ListCase cases[] = {
      {"pawn into the zone promotes", board_of({{"2d", FU}, {"2c", -KI}}), BLACK, "2d2c+"},
      {"silver on rank 3: both forms", board_of({{"4d", GI}, {"4c", -KI}}), BLACK, "4d4c 4d4c+"},
      {"lance along the open file", board_of({{"9i", KY}, {"9c", -KI}}), BLACK, "9i9c 9i9c+"},
      {"lance blocked by an own piece", board_of({{"9i", KY}, {"9f", FU}, {"9c", -KI}}), BLACK, ""},
      {"rook behind its own pawn", board_of({{"2h", HI}, {"2g", FU}, {"2c", -KI}}), BLACK, ""},
      {"horse never promotes", board_of({{"7f", UM}, {"4c", -KI}}), BLACK, "7f4c"},
      {"bishop into the zone promotes", board_of({{"7f", KA}, {"4c", -KI}}), BLACK, "7f4c+"},
      {"king capture is listed", board_of({{"5e", KI}, {"5d", -OU}, {"5i", OU}}), BLACK, "5e5d"},
      {"origin order, then targets in table order",
       board_of({{"5e", RY},
                 {"4d", -KI},
                 {"5a", -KY},
                 {"9e", -FU},
                 {"5f", -GI},
                 {"3e", -KE},
                 {"6g", KE},
                 {"2c", GI},
                 {"3b", -FU},
                 {"1b", -FU}}),
       BLACK, "2c3b 2c3b+ 2c1b 2c1b+ 5e4d 5e5a 5e5f 5e9e 5e3e"},
      {"white pieces", board_of({{"5e", -RY}, {"5f", KI}, {"4f", FU}, {"8h", KE}, {"7f", -KE}}),
       WHITE, "5e4f 5e5f 7f8h+"},
  };
  for (const ListCase& c : cases) {
    Move list[MAX_MOVES];
    const int n = generate_captures(c.side, c.position, list);
    EXPECT_EQ(usi_list(list, n), c.expected) << c.name;
  }
}

TEST(CapturesTest, StartPositionHasNone) {
  Position p;
  set_start_position(p);
  Move list[MAX_MOVES];
  EXPECT_EQ(generate_captures(BLACK, p, list), 0);
  EXPECT_EQ(generate_captures(WHITE, p, list), 0);
}
}  // namespace
