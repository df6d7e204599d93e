#include "movegen/exchange.h"

#include <gtest/gtest.h>

#include "tests/support/movegen_fixture.h"
#include "tests/support/test_positions.h"

namespace {
TEST(StaticExchangeTest, BalancesOfCaptureSequences) {
  const int pawn = 174, knight = 514, silver_gain = 116, rook = 1284;
  const MoveCase cases[] = {
      {"pawn takes an undefended knight", board_of({{"5e", FU}, {"5d", -KE}}), BLACK, "5e5d",
       knight},
      {"pawn takes a knight defended by a pawn", board_of({{"5e", FU}, {"5d", -KE}, {"5c", -FU}}),
       BLACK, "5e5d", knight - pawn},
      {"rook takes a pawn defended by a pawn", board_of({{"5h", HI}, {"5e", -FU}, {"5d", -FU}}),
       BLACK, "5h5e", pawn - rook},
      {"quiet move to a safe square", board_of({{"5g", FU}, {"1a", -KI}}), BLACK, "5g5f", 0},
      {"pawn drop under an enemy gold", board_of({{"5d", -KI}}, {{FU - 1, 1}}), BLACK, "P*5e",
       -pawn},
      {"equal attackers: the first in scan order recaptures (6e, not the promoting 4g)",
       board_of({{"6e", -GI}, {"4g", -GI}}, {{FU - 1, 1}}), BLACK, "P*5f", -pawn},
      {"silver recaptures from rank 4 onto rank 3 as promoted",
       board_of({{"6d", GI}}, {{7 + FU - 1, 1}}), WHITE, "P*5c", -(pawn + silver_gain)},
      {"silver recaptures from rank 3 onto rank 4 as promoted",
       board_of({{"6c", GI}}, {{7 + FU - 1, 1}}), WHITE, "P*5d", -(pawn + silver_gain)},
      {"silver recaptures from rank 5 onto rank 4 unpromoted",
       board_of({{"6e", GI}}, {{7 + FU - 1, 1}}), WHITE, "P*5d", -pawn},
      {"a promoting move counts its promotion gain", board_of({{"6d", GI}, {"5c", -FU}}), BLACK,
       "6d5c+", pawn + silver_gain},
      {"hidden attackers join: rook behind rook",
       board_of({{"5i", HI}, {"5h", HI}, {"5e", -KI}, {"5d", -FU}}), BLACK, "5h5e",
       888 - rook + pawn},
  };
  for (const MoveCase& c : cases) {
    Position p = c.position;
    const Move m = usi_move(c.move, c.side, p);
    EXPECT_EQ(static_exchange(c.side, p, m), c.expected) << c.name;
    EXPECT_TRUE(same_position(p, c.position)) << c.name << ": position changed";
  }
}

TEST(StaticExchangeTest, StopsAfterTenRecaptures) {
  // Around a WHITE pawn on 5e, outside both promotion zones: each side has two knights,
  // three golds and a rook. The BLACK knight from 6g takes; then the cheapest attacker of
  // each side recaptures in turn: W knight, B knight, W knight, B gold, W gold, B gold,
  // W gold, B gold, W gold, B rook: the tenth. Balances for the mover after each step:
  // 174, -340, 174, -340, 174, -714, 174, -714, 174, -714, 174 (the eleventh, the WHITE
  // rook, would make it -1110).
  Position p = board_of({{"5e", -FU},
                         {"6c", -KE},
                         {"4c", -KE},
                         {"6d", -KI},
                         {"5d", -KI},
                         {"4d", -KI},
                         {"9e", -HI},
                         {"6g", KE},
                         {"4g", KE},
                         {"6f", KI},
                         {"5f", KI},
                         {"4f", KI},
                         {"1e", HI}});
  const Position before = p;
  EXPECT_EQ(static_exchange(BLACK, p, usi_move("6g5e", BLACK, p)), 174);
  EXPECT_TRUE(same_position(p, before));
}
}  // namespace
