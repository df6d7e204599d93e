#include "movegen/attack_map.h"

#include <gtest/gtest.h>

#include "movegen/attacks.h"
#include "tests/support/movegen_fixture.h"
#include "tests/support/test_keys.h"
#include "tests/support/test_weights.h"

namespace {
// The map must agree with the attack test square by square, for both sides.
void expect_map_matches_attack_test(const Position& p, const std::string& where) {
  for (int attacker = BLACK; attacker <= WHITE; ++attacker) {
    AttackMap map;
    build_attack_map(attacker, p, map);
    for (int sq = 0; sq < 81; ++sq)
      ASSERT_EQ(map.attacked[sq] != 0, find_attacker(1 - attacker, p, sq) != -1)
          << where << ", attacker " << attacker << ", square " << sq;
  }
}

TEST(AttackMapTest, OpenLinesAndEdgePieces) {
  // Sliders on open lines to the edges, blocked lines, pieces on the rim, a lance of each
  // side looking both ways, the promoted sliders' extra steps and knights near the edge.
  expect_map_matches_attack_test(board_of({{"5e", HI},
                                           {"5b", -KY},
                                           {"5h", KY},
                                           {"1a", -KA},
                                           {"9i", UM},
                                           {"2b", RY},
                                           {"8h", -RY},
                                           {"9a", -KE},
                                           {"1i", KE},
                                           {"3c", -GI},
                                           {"7g", GI},
                                           {"4i", OU},
                                           {"6a", -OU},
                                           {"5d", -TO}}),
                                 "open board");
}

TEST(AttackMapTest, AgreesWithTheAttackTestAlongRecordedGames) {
  use_default_test_keys();
  for (const auto& game : perft_games())
    for (const GamePosition& g : replay_game(game))
      expect_map_matches_attack_test(g.position, "ply " + std::to_string(g.ply));
}
}  // namespace
