#include "mate/king_escapes.h"

#include <gtest/gtest.h>

#include "mate/check_moves.h"
#include "mate/evasion_moves.h"
#include "position/make_move.h"
#include "position/sfen.h"
#include "tests/support/mate_fixture.h"
#include "tests/support/test_keys.h"
#include "tests/support/test_positions.h"

namespace {
// Every check that keeps_free_square passes over must leave the king an answer; and it
// must pass over most checks, or it saves nothing.
TEST(KingEscapesTest, AFreeSquareKeptMeansTheCheckDoesNotMate) {
  int checks = 0, passed_over = 0, mates = 0;
  for (const SidePosition& sp : varied_positions(3)) {
    Position work = sp.position;
    Move list[MATE_MOVES_CAPACITY];
    const int n = generate_checks(sp.side, work, list);
    const SquareSet free = king_free_squares(1 - sp.side, sp.position);
    for (int i = 0; i < n; ++i) {
      Position child = sp.position;
      make_move(sp.side, child, list[i]);
      const bool mated = !has_legal_evasion(1 - sp.side, child);
      ++checks;
      mates += mated;
      if (keeps_free_square(sp.side, sp.position, list[i], free)) {
        ++passed_over;
        ASSERT_FALSE(mated) << to_sfen(sp.position, sp.side) << " " << int{list[i].from} << "-" << int{list[i].to};
      }
    }
  }
  EXPECT_GT(mates, 20);
  EXPECT_GT(passed_over, checks / 2);
}

// The cases a careless test gets wrong, each a mate in one: the square behind the king on
// the checker's line, a square covered through the line the move opens, a square only the
// promoted piece reaches.
TEST(KingEscapesTest, MatesThroughLinesAndPromotionAreNeverPassedOver) {
  use_default_test_keys();
  struct Case {
    const char* name;
    const char* sfen;
    int from, to, promote;  // the mating move; a drop's from is minus the piece type
  };
  const Case cases[] = {
      // L*1d: 1a behind the king is taken once the king steps off the file.
      {"line through the king", "7l1/7rk/7p1/9/9/9/9/9/K8 b L 1", -KY, 35, 0},
      // 1e2c uncovers the lance on 1i: 1c is taken along the file the knight leaves.
      {"line the move opens", "7l1/7rk/7p1/6G2/8N/9/9/9/K7L b - 1", 44, 25, 0},
      // 3c2b+: only the promoted silver reaches 1b.
      {"promoted reach", "8k/9/6S2/6N2/9/9/9/9/K8 b - 1", 24, 16, 1},
  };
  for (const Case& c : cases) {
    int side = BLACK;
    const Position p = position_from_sfen(c.sfen, &side);
    Move m;
    m.from = static_cast<int8_t>(c.from);
    m.to = static_cast<int8_t>(c.to);
    m.piece = static_cast<int8_t>(c.from < 0 ? -c.from : p.board[c.from]);
    m.promote = static_cast<uint8_t>(c.promote);
    Position child = p;
    make_move(side, child, m);
    ASSERT_FALSE(has_legal_evasion(1 - side, child)) << c.name << ": not a mate as built";
    EXPECT_FALSE(keeps_free_square(side, p, m, king_free_squares(1 - side, p))) << c.name;
  }
}
}  // namespace
