/*
 * Exercises the replay layer directly, without a record format in front of it. One test asks
 * is_legal_record_move about single moves in a prepared position, the other plays a short game
 * through replay_move and inspects the stored moves, the position and the side to move. Both need
 * the geometry and key tables set up first.
 */
#include "records/game_record.h"

#include <gtest/gtest.h>

#include "movegen/geometry.h"
#include "position/keys.h"
#include "position/material.h"
#include "position/start_position.h"
#include "tests/support/test_keys.h"
#include "tests/support/test_moves.h"

namespace {
TEST(GameRecord, LegalityFollowsTheRulesOnPromotion) {
  init_geometry();
  use_default_test_keys();
  // The start position with a BLACK pawn on 1b and 5d and a BLACK knight on 2d.
  Position p;
  set_start_position(p);
  p.board[make_square(1, 2)] = FU;
  p.board[make_square(5, 4)] = FU;
  p.board[make_square(2, 4)] = KE;
  // Writing to the board directly leaves the keys and material of the start position behind, so
  // both are computed again.
  compute_keys(p);
  p.material = compute_material(p);
  struct Case {
    const char* name;
    int from_file, from_rank, to_file, to_rank, promote;
    bool legal;
  };
  // The gold keeps its promote flag, which is cleared only for the king and promoted pieces, and
  // is therefore refused.
  const Case cases[] = {
      {"pawn to rank 1 must promote", 1, 2, 1, 1, 0, false},
      {"pawn to rank 1 promoting", 1, 2, 1, 1, 1, true},
      {"pawn to rank 3 may stay a pawn", 5, 4, 5, 3, 0, true},
      {"pawn to rank 3 promoting", 5, 4, 5, 3, 1, true},
      {"knight to rank 2 must promote", 2, 4, 3, 2, 0, false},
      {"knight to rank 2 promoting", 2, 4, 3, 2, 1, true},
      {"gold never promotes", 4, 9, 4, 8, 1, false},
      {"pawn two squares", 9, 7, 9, 5, 0, false},
      {"from an empty square", 5, 5, 5, 4, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Move m = board_move(make_square(c.from_file, c.from_rank),
                              make_square(c.to_file, c.to_rank), c.promote);
    EXPECT_EQ(is_legal_record_move(BLACK, p, m), c.legal);
  }
}

TEST(GameRecord, ReplayKeepsRecordMovesAsGenerated) {
  init_geometry();
  use_default_test_keys();
  GameReplay r;
  start_replay(&r);
  ASSERT_TRUE(replay_move(&r, board_move(56, 47, 0)));  // 7g7f
  ASSERT_TRUE(replay_move(&r, board_move(24, 33, 0)));  // 3c3d
  ASSERT_TRUE(replay_move(&r, board_move(64, 16, 1)));  // 8h2b+
  // A quiet move that leaves the horse on 2b for the next step.
  ASSERT_TRUE(replay_move(&r, board_move(18, 27, 0)));  // 9c9d
  // 2b1a by the horse, written as records write it (promoted name: promote 1).
  ASSERT_TRUE(replay_move(&r, board_move(16, 8, 1)));
  ASSERT_EQ(r.game.moves.size(), 5u);
  EXPECT_EQ(r.game.moves[2].piece, KA);
  EXPECT_EQ(r.game.moves[2].promote, 1);
  EXPECT_EQ(r.game.moves[4].piece, UM);
  // Passed in as 1 and cleared on storing, since the piece on the origin square was already UM.
  EXPECT_EQ(r.game.moves[4].promote, 0);
  EXPECT_EQ(r.position.board[8], UM);
  // The lance taken on 1a.
  EXPECT_EQ(r.position.hands[KY - 1], 1);
  // WHITE to move cannot move BLACK's horse; nothing changes.
  const Position before = r.position;
  // 1a to 1b is a step the horse could make, so only its owner makes the move illegal.
  EXPECT_FALSE(replay_move(&r, board_move(8, 17, 0)));
  EXPECT_EQ(r.side, WHITE);
  EXPECT_EQ(r.game.moves.size(), 5u);
  EXPECT_EQ(position_key(r.position), position_key(before));
}
}  // namespace
