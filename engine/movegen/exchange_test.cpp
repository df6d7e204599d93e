#include "movegen/exchange.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "movegen/attack_map.h"
#include "movegen/attacks.h"
#include "movegen/evasions.h"
#include "movegen/moves.h"
#include "tests/support/movegen_fixture.h"
#include "tests/support/test_keys.h"
#include "tests/support/test_positions.h"
#include "tests/support/test_weights.h"

namespace {
// The exchange played out plainly: attacker lists rebuilt from the board at every step.
int reference_exchange(int side, Position p, const Move& m) {
  auto value = [](int code) { return std::abs(exchange_value[code]); };
  auto promotion = [](int code) { return std::abs(promotion_gain[code]); };
  const int to = m.to;
  int gain = 0, at_risk = 0;
  if (m.from < 0) {
    p.board[to] = static_cast<int8_t>(side == BLACK ? -m.from : m.from);
    at_risk = value(p.board[to]);
  } else {
    const int code = p.board[m.from];
    gain = p.board[to] != 0 ? value(p.board[to]) : 0;
    at_risk = value(code) + (m.promote ? promotion(code) : 0);
    gain += m.promote ? promotion(code) : 0;
    p.board[to] = static_cast<int8_t>(code);
    p.board[m.from] = 0;
  }
  int sign = 1, defender = side;
  for (int steps = 0; steps < 10; ++steps) {
    int16_t list[32];
    const int n = collect_attackers(defender, p, to, list);
    if (n == 0) break;
    gain = at_risk - gain;
    int chosen = list[0];
    for (int i = 1; i < n; ++i)
      if (value(p.board[list[i]]) < value(p.board[chosen])) chosen = list[i];
    const int code = p.board[chosen];
    at_risk = value(code);
    if (code > 0 ? (chosen < 27 || to < 27) : (chosen > 53 || to > 53)) {
      at_risk += promotion(code);
      gain += promotion(code);
    }
    p.board[to] = static_cast<int8_t>(code);
    p.board[chosen] = 0;
    sign = -sign;
    defender = 1 - defender;
  }
  return sign * gain;
}

TEST(StaticExchangeTest, AgreesWithThePlainExchangeAlongRecordedGames) {
  use_default_test_keys();
  Move list[MAX_MOVES];
  for (const auto& game : perft_games())
    for (const GamePosition& g : replay_game(game)) {
      Position p = g.position;
      const int n = find_attacker(g.side, p, p.king_square[g.side]) != -1
                        ? generate_evasions(g.side, p, list)
                        : generate_moves(g.side, p, list);
      AttackMap enemy;
      build_attack_map(1 - g.side, p, enemy);
      ExchangeSquares shared(p), shared_with_map(p);  // attackers shared by moves onto one square
      for (int i = 0; i < n; ++i) {
        const int expected = reference_exchange(g.side, p, list[i]);
        ASSERT_EQ(static_exchange(g.side, p, list[i]), expected) << "ply " << g.ply << " move " << i;
        ASSERT_EQ(static_exchange(g.side, p, list[i], enemy), expected) << "ply " << g.ply << " move " << i;
        ASSERT_EQ(shared.value(g.side, list[i]), expected) << "ply " << g.ply << " move " << i;
        ASSERT_EQ(shared_with_map.value(g.side, list[i], enemy), expected) << "ply " << g.ply << " move " << i;
        int quick;
        if (shared.quick_value(g.side, list[i], enemy, &quick)) {
          ASSERT_EQ(quick, expected) << "ply " << g.ply << " move " << i;
        }
        if (p.board[list[i].to] == EMPTY) {
          ASSERT_LE(expected, shared.quiet_ceiling(g.side, list[i].to)) << "ply " << g.ply << " move " << i;
        }
        ASSERT_TRUE(same_position(p, g.position)) << "ply " << g.ply << " move " << i;
      }
    }
}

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

// Quiet moves whose recaptures win far more than the mover: the ceiling stays above
// them, and where the opponent's king could take it gives no bound at all.
TEST(StaticExchangeTest, QuietCeilingIsAboveTheRichestRecaptures) {
  const struct {
    const char* name;
    Position position;
    const char* move;
  } cases[] = {
      // The WHITE king takes the gold on 5b and the bishop on 8e takes the king.
      {"the king joins the exchange", board_of({{"5a", -OU}, {"8e", KA}}, {{KI - 1, 1}}), "G*5b"},
      // Each WHITE rook or dragon that takes on 5e is taken in turn by a BLACK piece.
      {"rooks and dragons fall one after another",
       board_of({{"5a", -HI}, {"5b", -RY}, {"5c", -HI}, {"1e", -RY}, {"9e", -HI},
                 {"5i", HI}, {"5h", RY}, {"4f", KI}, {"6f", KI}, {"4d", GI}, {"6d", GI}},
                {{FU - 1, 1}}),
       "P*5e"},
  };
  for (const auto& c : cases) {
    Position p = c.position;
    const Move m = usi_move(c.move, BLACK, p);
    const int value = static_exchange(BLACK, p, m);
    EXPECT_GT(value, 3000) << c.name;
    ExchangeSquares shared(p);
    EXPECT_LE(value, shared.quiet_ceiling(BLACK, m.to)) << c.name;
  }
  // The ceiling follows the material tables when they change.
  const Position p = cases[1].position;
  const int before = ExchangeSquares(p).quiet_ceiling(BLACK, 40);
  for (int code = -RY; code <= RY; ++code) {
    exchange_value[code] *= 2;
    promotion_gain[code] *= 2;
  }
  ++piece_values_generation;  // as every setter of the tables does
  const int doubled = ExchangeSquares(p).quiet_ceiling(BLACK, 40);
  reset_piece_values();
  EXPECT_EQ(doubled, 2 * before);
  EXPECT_EQ(ExchangeSquares(p).quiet_ceiling(BLACK, 40), before);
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
