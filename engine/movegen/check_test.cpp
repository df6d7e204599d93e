/*
 * Checks that gives_check tells, from the position before a move, whether that move leaves the
 * opposing king attacked. The loop asks it on one copy of a row's board and compares that copy
 * with the row, so a change left behind shows up. It then plays the move on a second copy and puts
 * the same question to find_attacker, so the expected value has to agree with both answers.
 */
#include "movegen/check.h"

#include <gtest/gtest.h>

#include "movegen/attacks.h"
#include "position/make_move.h"
#include "tests/support/movegen_fixture.h"
#include "tests/support/test_positions.h"

namespace {
TEST(GivesCheckTest, DirectDiscoveredAndSlidingChecks) {
  // The last field is 1 for check and 0 for none. In "bishop stops short" 9i, 5e and 2b share one
  // diagonal, so the king is attacked before the move as well as after it. A black lance attacks
  // only towards rank a, which is why the one on 5i is uncovered against 5a while the one on 5b is
  // no threat to 5f.
  const MoveCase cases[] = {
      {"pawn below the king", board_of({{"5d", -OU}, {"5f", FU}, {"9i", OU}}), BLACK, "5f5e", 1},
      {"pawn beside the king", board_of({{"5d", -OU}, {"4f", FU}, {"9i", OU}}), BLACK, "4f4e", 0},
      {"silver diagonally behind", board_of({{"4d", -OU}, {"6d", GI}, {"9i", OU}}), BLACK, "6d5c",
       1},
      {"promoted silver diagonally behind", board_of({{"4d", -OU}, {"6d", GI}, {"9i", OU}}), BLACK,
       "6d5c+", 0},
      {"silver beside", board_of({{"4c", -OU}, {"6d", GI}, {"9i", OU}}), BLACK, "6d5c", 0},
      {"promoted silver beside", board_of({{"4c", -OU}, {"6d", GI}, {"9i", OU}}), BLACK, "6d5c+",
       1},
      {"lance drop on the file", board_of({{"5a", -OU}, {"9i", OU}}, {{KY - 1, 1}}), BLACK, "L*5e",
       1},
      {"lance drop behind a piece", board_of({{"5a", -OU}, {"5c", -FU}, {"9i", OU}}, {{KY - 1, 1}}),
       BLACK, "L*5e", 0},
      {"knight opens the rook's rank", board_of({{"9e", HI}, {"7e", KE}, {"2e", -OU}, {"9i", OU}}),
       BLACK, "7e6c", 1},
      {"bishop stops short on the diagonal", board_of({{"9i", KA}, {"2b", -OU}, {"1i", OU}}), BLACK,
       "9i5e", 1},
      {"bishop off every line", board_of({{"8i", KA}, {"2b", -OU}, {"1i", OU}}), BLACK, "8i9h", 0},
      {"rook uncovers a lance below the king",
       board_of({{"5a", -OU}, {"5e", HI}, {"5i", KY}, {"9i", OU}}), BLACK, "5e4e", 1},
      {"lance above the king points away",
       board_of({{"5f", -OU}, {"5d", HI}, {"5b", KY}, {"9i", OU}}), BLACK, "5d4d", 0},
      {"white dragon steps diagonally", board_of({{"5e", OU}, {"7c", -RY}, {"1a", -OU}}), WHITE,
       "7c6d", 1},
      {"white rook blocked by the moved piece's own side",
       board_of({{"5i", OU}, {"5a", -HI}, {"5c", -KI}, {"1a", -OU}}), WHITE, "5c4c", 1},
  };
  for (const MoveCase& c : cases) {
    Position p = c.position;
    const Move m = usi_move(c.move, c.side, p);
    EXPECT_EQ(gives_check(c.side, p, m), c.expected) << c.name;
    EXPECT_TRUE(same_position(p, c.position)) << c.name << ": position changed";
    // The answer is the attack test on the position after the move.
    Position after = c.position;
    make_move(c.side, after, m);
    // The first argument is the side whose king is attacked, hence 1 - c.side, and -1 means no
    // attacker was found.
    EXPECT_EQ(find_attacker(1 - c.side, after, after.king_square[1 - c.side]) != -1,
              c.expected == 1)
        << c.name;
  }
}
}  // namespace
