#include "search/tt.h"

#include <gtest/gtest.h>

#include "movegen/geometry.h"
#include "position/game_state.h"
#include "position/make_move.h"
#include "position/start_position.h"
#include "tests/support/test_keys.h"
#include "tests/support/test_moves.h"

namespace {
class TranspositionTable : public ::testing::Test {
 protected:
  void SetUp() override {
    tt_clear();
    saved_ply_ = game_ply;
    game_ply = 7;
  }
  void TearDown() override { game_ply = saved_ply_; }

  // Keys that share slot 5 of a table.
  static constexpr uint64_t KEY_A = 0x1000000000080005ull;
  static constexpr uint64_t KEY_B = 0x2000000000000005ull;
  static const TTEntry& slot() { return tt_slots[BLACK][5]; }

 private:
  int32_t saved_ply_ = 0;
};

TEST_F(TranspositionTable, ClearEmptiesKeysAndDepthButKeepsMoves) {
  tt_store(KEY_A, WHITE, 40, 0, 100, 12, board_move(56, 47));
  tt_clear();
  const TTEntry& e = tt_slots[WHITE][5];
  EXPECT_EQ(e.key, 0u);
  EXPECT_EQ(e.value, 0);
  EXPECT_EQ(e.stamp, 0);
  EXPECT_EQ(e.depth, -1);
  EXPECT_TRUE(same_move(e.best_move, board_move(56, 47)));
  // No probe at depth 0 or more cuts after a clear, even on key 0.
  Move hm1, hm2;
  int32_t value = 0;
  EXPECT_FALSE(tt_probe(0, WHITE, 0, 1, 0, &hm1, &hm2, &value));
}

TEST_F(TranspositionTable, SamePlyDepthProtectsTheSlotAgainstEveryPosition) {
  struct Case {
    const char* what;
    int32_t ply_of_second_store;
    uint64_t second_key;
    int32_t second_depth;
    int32_t second_value;
    bool replaced;
  };
  const Case cases[] = {
      {"shallower, other position, same ply", 7, KEY_B, 8, 50, false},
      {"shallower, same position, same ply", 7, KEY_A, 8, 50, false},
      {"equal depth replaces", 7, KEY_B, 12, 50, true},
      {"deeper replaces", 7, KEY_B, 16, 50, true},
      {"shallower at a later ply replaces", 8, KEY_B, 4, 50, true},
      {"+12345 at the same ply never stores", 7, KEY_B, 40, REPETITION_VALUE, false},
      {"-12345 at the same ply never stores", 7, KEY_A, 40, -REPETITION_VALUE, false},
      {"+12345 at a later ply stores", 8, KEY_B, 4, REPETITION_VALUE, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tt_clear();
    game_ply = 7;
    tt_store(KEY_A, BLACK, 30, 0, 100, 12, board_move(56, 47));
    game_ply = c.ply_of_second_store;
    tt_store(c.second_key, BLACK, c.second_value, 0, 100, c.second_depth, board_move(20, 29));
    if (c.replaced) {
      EXPECT_EQ(slot().key, c.second_key);
      EXPECT_EQ(slot().value, c.second_value);
      EXPECT_EQ(slot().depth, c.second_depth);
      EXPECT_EQ(slot().stamp, c.ply_of_second_store);
      EXPECT_TRUE(same_move(slot().best_move, board_move(20, 29)));
      EXPECT_TRUE(same_move(slot().second_move, board_move(56, 47)));
    } else {
      EXPECT_EQ(slot().key, KEY_A);
      EXPECT_EQ(slot().value, 30);
      EXPECT_EQ(slot().depth, 12);
      EXPECT_TRUE(same_move(slot().best_move, board_move(56, 47)));
    }
  }
}

TEST_F(TranspositionTable, RepetitionValueIsRefusedEvenOnAnEmptiedSlotAtPlyZero) {
  // An emptied slot carries stamp 0, so at game ply 0 it counts as written now.
  game_ply = 0;
  tt_store(KEY_A, BLACK, -REPETITION_VALUE, 0, 100, 4, board_move(56, 47));
  EXPECT_EQ(slot().key, 0u);
  tt_store(KEY_A, BLACK, -REPETITION_VALUE + 1, 0, 100, 4, board_move(56, 47));
  EXPECT_EQ(slot().key, KEY_A);
}

TEST_F(TranspositionTable, BoundIsClassifiedAgainstTheWindowPassedIn) {
  const struct {
    int32_t value;
    int8_t bound;
  } cases[] = {{-5, BOUND_UPPER}, {10, BOUND_UPPER}, {11, BOUND_EXACT},
               {19, BOUND_EXACT}, {20, BOUND_LOWER}, {500, BOUND_LOWER}};
  for (const auto& c : cases) {
    tt_store(KEY_A, BLACK, c.value, 10, 20, 4, board_move(56, 47));
    EXPECT_EQ(slot().bound, c.bound) << "value " << c.value;
  }
}

TEST_F(TranspositionTable, RepeatedBestMoveErasesTheSecondAndKeepsItsAnnotations) {
  Move first = board_move(56, 47);
  first.order_score = 111;
  first.see_value = -3;
  tt_store(KEY_A, BLACK, 1, 0, 100, 4, board_move(20, 29));
  tt_store(KEY_A, BLACK, 1, 0, 100, 4, first);
  ASSERT_TRUE(same_move(slot().second_move, board_move(20, 29)));
  Move again = board_move(56, 47);
  again.order_score = 999;
  tt_store(KEY_A, BLACK, 1, 0, 100, 4, again);
  EXPECT_EQ(slot().best_move.order_score, 111);
  EXPECT_EQ(slot().best_move.see_value, -3);
  EXPECT_EQ(slot().second_move.from, MOVE_NONE);
  // Promotion makes a different move.
  tt_store(KEY_A, BLACK, 1, 0, 100, 4, board_move(56, 47, true));
  EXPECT_EQ(slot().best_move.promote, 1);
  EXPECT_TRUE(same_move(slot().second_move, board_move(56, 47)));
}

TEST_F(TranspositionTable, ProbeCutsOnlyInNullWindowsAtThisPlyWhenTheValueFitsItsBound) {
  tt_store(KEY_A, BLACK, 30, 29, 31, 12, board_move(56, 47));  // exact 30
  struct Case {
    const char* what;
    uint64_t key;
    int32_t ply;
    int32_t alpha, beta, depth;
    bool cut;
  };
  const Case cases[] = {
      {"exact inside a null window", KEY_A, 7, 29, 30, 12, false},  // 30 >= beta: not exact-fit
      {"exact strictly inside", KEY_A, 7, 29, 30 + 1, 12, false},   // window of 2
      {"shallower probe, wide window", KEY_A, 7, 0, 100, 4, false},
      {"other key", KEY_B, 7, 29, 30, 4, false},
      {"earlier ply", KEY_A, 8, 29, 30, 4, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    game_ply = c.ply;
    const int32_t hits = shash_hit;
    Move hm1, hm2;
    int32_t value = 0;
    EXPECT_EQ(tt_probe(c.key, BLACK, c.alpha, c.beta, c.depth, &hm1, &hm2, &value), c.cut);
    EXPECT_EQ(shash_hit, hits);
    if (c.key == KEY_A) {
      EXPECT_TRUE(same_move(hm1, board_move(56, 47)));  // moves whatever the stamp and bound
    } else {
      EXPECT_EQ(hm1.from, MOVE_NONE);
      EXPECT_EQ(hm2.from, MOVE_NONE);
    }
  }
  // Bounds that fit: an upper bound at or below alpha, a lower bound at or above beta.
  game_ply = 7;
  const struct {
    int32_t stored_alpha, stored_beta, value, probe_alpha;
    bool cut;
  } fits[] = {{50, 60, 50, 50, true},   {50, 60, 50, 49, false}, {10, 20, 20, 19, true},
              {10, 20, 20, 20, false},  {10, 30, 20, 19, false}, {0, 10, -5, 0, true}};
  for (const auto& f : fits) {
    tt_store(KEY_A, BLACK, f.value, f.stored_alpha, f.stored_beta, 12, board_move(56, 47));
    const int32_t hits = shash_hit;
    Move hm1, hm2;
    int32_t value = 0;
    const bool cut = tt_probe(KEY_A, BLACK, f.probe_alpha, f.probe_alpha + 1, 12, &hm1, &hm2, &value);
    EXPECT_EQ(cut, f.cut) << "value " << f.value << " probe alpha " << f.probe_alpha;
    if (cut) {
      EXPECT_EQ(value, f.value);
      EXPECT_EQ(shash_hit, hits + 1);
    }
  }
}

TEST_F(TranspositionTable, SeededLineCutsEveryNullWindowNodeOnIt) {
  use_default_test_keys();
  init_geometry();
  Position start;
  set_start_position(start);
  Move line[4];
  line[0] = board_move(56, 47);  // 7g7f
  line[1] = board_move(20, 29);  // 3c3d
  line[2].from = MOVE_NONE;
  line[3] = board_move(55, 46);  // past the end of the line: not stored
  tt_seed_line(BLACK, start, line);

  Position p = start;
  const TTEntry& e0 = tt_slots[BLACK][position_key(p) & tt_mask];
  EXPECT_EQ(e0.key, position_key(p));
  EXPECT_EQ(e0.depth, 8);
  EXPECT_EQ(e0.bound, BOUND_UPPER);
  EXPECT_EQ(e0.value, -INFINITE_SCORE);
  EXPECT_TRUE(same_move(e0.best_move, line[0]));
  make_move(BLACK, p, line[0]);
  const TTEntry& e1 = tt_slots[WHITE][position_key(p) & tt_mask];
  EXPECT_EQ(e1.key, position_key(p));
  EXPECT_EQ(e1.depth, 4);
  EXPECT_TRUE(same_move(e1.best_move, line[1]));

  Move hm1, hm2;
  int32_t value = 0;
  EXPECT_TRUE(tt_probe(position_key(start), BLACK, -5000, -4999, 8, &hm1, &hm2, &value));
  EXPECT_EQ(value, -INFINITE_SCORE);
  EXPECT_FALSE(tt_probe(position_key(start), BLACK, -5000, -4999, 9, &hm1, &hm2, &value));
  EXPECT_FALSE(tt_probe(position_key(start), BLACK, -5000, 5000, 8, &hm1, &hm2, &value));

  // A stale move from another branch ends the walk: nothing is played past it.
  tt_clear();
  line[1] = board_move(56, 47);  // 7g7f again, for WHITE: not a move of the position
  line[2] = board_move(20, 29);
  line[3].from = MOVE_NONE;
  tt_seed_line(BLACK, start, line);
  EXPECT_EQ(tt_slots[BLACK][position_key(start) & tt_mask].depth, 12);
  EXPECT_NE(tt_slots[WHITE][position_key(p) & tt_mask].key, position_key(p));
}
}  // namespace

namespace {
// USI_Hash: sizes in powers of two of slots, the default size back in its static
// tables, and a resized table that stores and finds like the default one.
TEST(TranspositionTableSize, ResizeKeepsTheRulesAndTheDefault) {
  struct Case {
    int32_t megabytes;
    uint64_t slots;
  };
  const Case cases[] = {
      {1, 1u << 13},  // 2 x 8192 x 56 bytes = 0.875 MB
      {0, 1u << 13},  // below 1 MB: 1 MB
      {16, 1u << 17},
      {TT_DEFAULT_MB, TT_SLOTS},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(tt_resize(c.megabytes)) << c.megabytes;
    EXPECT_EQ(tt_mask + 1, c.slots) << c.megabytes;
    const uint64_t key = 0x123456789ABCDEFull;
    tt_store(key, WHITE, 77, 0, 50, 12, board_move(56, 47));  // a lower bound
    Move hm1, hm2;
    int32_t value = 0;
    EXPECT_TRUE(tt_probe(key, WHITE, 76, 77, 8, &hm1, &hm2, &value)) << c.megabytes;
    EXPECT_EQ(value, 77);
    EXPECT_TRUE(same_move(hm1, board_move(56, 47)));
    EXPECT_FALSE(tt_probe(key, BLACK, 76, 77, 8, &hm1, &hm2, &value));
  }
  EXPECT_EQ(TT_DEFAULT_MB, 56);
  tt_clear();
}

// A clear empties every slot stored to since the last one: after a resize, and
// when more slots were stored than its list of written slots holds.
TEST(TranspositionTableSize, ClearEmptiesEveryStoredSlotAcrossResizesAndLongSearches) {
  struct Case {
    int32_t megabytes;
    uint64_t stores;  // distinct slots of the white table
  };
  const Case cases[] = {
      {1, 100},
      {2 * TT_DEFAULT_MB, 2 * uint64_t{TT_SLOTS}},  // with the black one, past the list's capacity
      {TT_DEFAULT_MB, uint64_t{TT_SLOTS}},  // every white slot, then the list holds again
      {TT_DEFAULT_MB, 1000},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(tt_resize(c.megabytes)) << c.megabytes;
    for (uint64_t i = 0; i < c.stores; ++i)
      tt_store((i << 32) | i, WHITE, 5, 0, 50, 4, board_move(56, 47));
    tt_store(3, BLACK, 5, 0, 50, 4, board_move(56, 47));
    tt_clear();
    uint64_t kept = 0;
    for (const TTEntry* table : tt_slots)
      for (uint64_t i = 0; i <= tt_mask; ++i) kept += table[i].key != 0 || table[i].depth != -1;
    EXPECT_EQ(kept, 0u) << c.megabytes << " MB, " << c.stores << " stores";
  }
}
}  // namespace
