/*
 * Checks estimate_move_value against a sum worked out separately for quiet moves, captures,
 * promotions, king moves and drops by both sides. The expected positional part comes straight from
 * the random weight generator and not from move_worth, so an error in deriving or indexing that
 * table shows up as a mismatch.
 */
#include "eval/move_value.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "eval/features.h"
#include "eval/weights.h"
#include "tests/support/test_moves.h"
#include "tests/support/test_positions.h"
#include "tests/support/test_weights.h"

namespace {
// Element `flat` (first index x 1476 + second) of king square k's square block, from the generator.
int32_t block_element(int k, int flat) {
  return random_test_pair_weight(k, flat / PAIR_FEATURES, flat % PAIR_FEATURES);
}

TEST(EstimateMoveValue, MaterialGainKingMarginAndPositionalReads) {
  use_random_test_weights();
  // The cases count on position_with placing BLACK's king on 76 and WHITE's on 4: the king moves
  // start from 76, and the silver going from 13 to 4 captures a king.
  const struct {
    const char* what;
    Position p;
    Move m;
    int32_t gain;  // in material points, with the built-in values
  } cases[] = {
      {"quiet silver", position_with({{60, GI}}), board_move(60, 51), 0},
      {"quiet gold of WHITE", position_with({{14, -KI}}), board_move(14, 23), 0},
      {"silver takes a rook", position_with({{60, GI}, {51, -HI}}), board_move(60, 51), 1284},
      {"pawn takes a silver and promotes", position_with({{30, FU}, {21, -GI}}),
       board_move(30, 21, 1), 738 + 447},
      {"WHITE bishop takes a horse and promotes", position_with({{20, -KA}, {60, UM}}),
       board_move(20, 60, 1), 1396 + 258},
      {"king move", position_with({}), board_move(76, 67), 440},
      {"king takes a gold", position_with({{67, -KI}}), board_move(76, 67), 888 + 440},
      {"silver takes the king", position_with({{13, GI}}), board_move(13, 4), 15000},
      {"BLACK drop", position_with({}, {{2, 1}}), drop_move(KE, 40), 0},
      {"WHITE drop", position_with({}, {{7 + 3, 1}}), drop_move(GI, 40), 0},
  };
  for (const auto& c : cases) {
    const Position& p = c.p;
    const int bk = p.king_square[BLACK], wk = p.king_square[WHITE];
    // These lambdas repeat the index formula of derive_move_worth, so a change to the chosen
    // element has to be made in both places.
    auto wb = [&](int u, int s) { return block_element(bk, 1477 * s + 2 * pair_base_own[u]); };
    auto ww = [&](int u, int s) {
      // WHITE's view turns king and square alike: with its king on 4, a piece on 51 is read at
      // king square 76, square 29.
      return block_element(80 - wk, 1477 * (80 - s) + 2 * pair_base_enemy[u]);
    };
    int32_t positional;
    if (c.m.from < 0) {
      positional = wb(-c.m.from, c.m.to) - ww(-c.m.from, c.m.to);
    } else {
      const int t = std::abs(p.board[c.m.from]);
      const int t2 = c.m.promote ? promote_piece[t] : t;
      const int x = std::abs(p.board[c.m.to]);
      positional = ww(t, c.m.from) - wb(t, c.m.from) + wb(t2, c.m.to) - ww(t2, c.m.to);
      if (x) positional += ww(x, c.m.to) - wb(x, c.m.to);
    }
    // The starting score must pass through as a plain addend, whether zero, negative or large.
    for (int32_t score : {0, -4321, 98765})
      EXPECT_EQ(estimate_move_value(score, p, c.m), score + 32 * c.gain + positional) << c.what;
  }
}
}  // namespace
