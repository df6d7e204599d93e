/*
 * Tests the static evaluation against values worked out independently of it. The layout tests pin
 * feature numbers by hand, the reference test adds up generator weights pair by pair, and the
 * symmetry test compares each position with its colour-swapped twin. The remaining tests cover the
 * inaniwa penalties and the king-area table, which is kept outside the positional score. The
 * weights, the test keys and inaniwa_mode are shared global state, so each test installs the
 * weights it needs before evaluating.
 */
#include "eval/evaluate.h"
#include "eval/inaniwa.h"
#include "eval/king_area.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "eval/random_weights.h"
#include "eval/weight_image.h"
#include "eval/weights.h"
#include "position/keys.h"
#include "position/start_position.h"
#include "tests/support/test_keys.h"
#include "tests/support/test_positions.h"
#include "tests/support/test_weights.h"

namespace {
// The 52 features are 14 hand counts, listed first, and the 38 board pieces other than kings. Hand
// entries alternate own and enemy for each piece type, and an empty hand still contributes its
// count-zero feature.
TEST(EvaluateFull, StartPositionFeatureLayout) {
  use_zero_test_weights();
  Position p;
  set_start_position(p);
  const FeatureLists l = full_state(p);
  ASSERT_EQ(l.count, 52);
  const std::vector<uint16_t> hands = {0, 19, 38, 43, 48, 53, 58, 63, 68, 73, 78, 81, 84, 87};
  EXPECT_EQ(std::vector<uint16_t>(l.b, l.b + 14), hands);
  EXPECT_EQ(std::vector<uint16_t>(l.w, l.w + 14), hands);
  // WHITE's lance on 9a (square 0) comes first.
  EXPECT_EQ(l.b[14], 306);
  // WHITE's list sees the board rotated, so square s becomes 80 - s: 0 turns into 80 here.
  EXPECT_EQ(l.w[14], 225 + 80);
  // BLACK's pawn on 7g (square 56), the 22nd board piece in square order.
  EXPECT_EQ(l.b[14 + 21], 137);
  // In WHITE's list the same pawn is an enemy piece, on square 80 - 56 = 24.
  EXPECT_EQ(l.w[14 + 21], 162 + 24);
}

TEST(EvaluateFull, HandCountsAndPromotedPiecesTakeTheirBases) {
  use_zero_test_weights();
  // BLACK: 18 pawns and a dragon on 5e; WHITE: 2 bishops and a tokin on 1i.
  const Position p = position_with({{40, RY}, {80, -TO}}, {{0, 18}, {7 + 5, 2}});
  // Fourteen hand counts plus the dragon and the tokin make 16; kings are not listed.
  const FeatureLists l = full_state(p);
  ASSERT_EQ(l.count, 16);
  EXPECT_EQ(l.b[0], 18);       // own pawns
  EXPECT_EQ(l.w[1], 19 + 18);  // enemy pawns in WHITE's list
  EXPECT_EQ(l.b[11], 81 + 2);  // enemy bishops
  EXPECT_EQ(l.w[10], 78 + 2);  // own bishops
  // Square 40 is the centre and maps to itself, so only the base differs between the two lists.
  EXPECT_EQ(l.b[14], 1314 + 40);
  EXPECT_EQ(l.w[14], 1395 + 40);
  EXPECT_EQ(l.b[15], 747 + 80);
  EXPECT_EQ(l.w[15], 666 + 0);
}

// The loaded tables against the generator: every pair j <= i (diagonal
// included) from both kings, and the two-king term of every piece and count.
TEST(EvaluateFull, EqualsReferenceSumOverRandomWeights) {
  // Random weights make a wrong index show up as a wrong sum, which zero weights would hide.
  use_random_test_weights();
  std::vector<Position> positions = {position_with({}), position_with({}, {{0, 3}, {13, 1}})};
  for (const auto& game : perft_games())
    for (const GamePosition& g : replay_game(game))
      if (g.ply % 17 == 0) positions.push_back(g.position);
  for (const Position& p : positions) {
    const FeatureLists l = full_state(p);
    const int bk = p.king_square[BLACK], wk = p.king_square[WHITE];
    // The generator is addressed by the flat index of [k1][k2][f], so the expected value does not
    // pass through the loaded tables.
    auto two_king = [](int k1, int k2, int f) {
      return random_two_king_weight(TEST_WEIGHT_SEED, (k1 * 81 + k2) * TWO_KING_FEATURES + f);
    };
    int32_t expected = 0;
    // WHITE's view uses its king's rotated square and is subtracted, because scores are from
    // BLACK's side.
    for (int i = 0; i < l.count; ++i)
      for (int j = 0; j <= i; ++j)
        expected += random_test_pair_weight(bk, l.b[i], l.b[j]) -
                    random_test_pair_weight(80 - wk, l.w[i], l.w[j]);
    for (int s = 0; s < 81; ++s) {
      const int c = p.board[s];
      // Kings are skipped because their squares select the table instead of being features in it.
      if (c > 0 && c != OU) expected += two_king(bk, wk, two_king_base[c] + s);
      if (c < 0 && c != -OU) expected -= two_king(80 - wk, 80 - bk, two_king_base[-c] + 80 - s);
    }
    // Each side adds one feature per hand type even when the count is 0. BLACK's counts are in
    // hands[0..6] and WHITE's in hands[7..13].
    for (int t = FU; t <= HI; ++t) {
      expected += two_king(bk, wk, two_king_hand_base[t] + p.hands[t - 1]);
      expected -= two_king(80 - wk, 80 - bk, two_king_hand_base[t] + p.hands[7 + t - 1]);
    }
    EXPECT_EQ(l.score, expected);
  }
  // Guards against a game list so short that the loop above would prove little.
  EXPECT_GT(positions.size(), 100u);
}

TEST(EvaluateFull, ColourSwapAndRotationNegatesBothTerms) {
  use_random_test_weights();
  int king_area_found = 0, positions = 0;
  for (const auto& game : perft_games())
    for (const GamePosition& g : replay_game(game)) {
      if (g.ply % 3) continue;
      // Without planted entries the king-area values could be 0 on both sides, and the negation
      // check would pass trivially.
      plant_king_area_entries(g.position);
      const Position twin = mirror_position(g.position);
      EXPECT_EQ(full_state(twin).score, -full_state(g.position).score) << "ply " << g.ply;
      EXPECT_EQ(king_area_value(twin), -king_area_value(g.position)) << "ply " << g.ply;
      king_area_found += king_area_value(g.position) != 0;
      ++positions;
    }
  // More than half of the sampled positions must have a non-zero king-area value for the symmetry
  // check to carry weight.
  EXPECT_GT(king_area_found, positions / 2);
  forget_test_weights();
}

TEST(EvaluateFull, InaniwaPenaltiesApplyToTheExactPieceOnly) {
  use_zero_test_weights();
  // Each white_square is 80 - black_square, the same place seen from the other side: 73 and 7, 60
  // and 20. Mode 1 penalises BLACK's piece and mode 2 WHITE's, with the sign reversed.
  const struct {
    int black_square, white_square, type, penalty;
  } lines[] = {
      {73, 7, KE, -70000},  {45, 35, KE, -70000}, {47, 33, KE, -30000}, {79, 1, KE, -70000},
      {60, 20, KE, -30000}, {62, 18, KE, -70000}, {37, 43, KE, -70000}, {43, 37, KE, -70000},
      {39, 41, KE, -10000}, {41, 39, KE, -10000}, {58, 22, FU, -70000}, {49, 31, FU, -70000},
      {40, 40, FU, -70000},
  };
  // The mode is global, so it is put back to 0 before returning to keep one measurement from
  // affecting the next.
  auto score_in_mode = [](const Position& p, int mode) {
    inaniwa_mode = mode;
    const int32_t s = full_state(p).score;
    inaniwa_mode = 0;
    return s;
  };
  for (const auto& l : lines) {
    const Position black = position_with({{l.black_square, l.type}});
    EXPECT_EQ(score_in_mode(black, 1) - score_in_mode(black, 0), l.penalty) << l.black_square;
    EXPECT_EQ(score_in_mode(black, 2), score_in_mode(black, 0)) << l.black_square;
    const Position white = position_with({{l.white_square, -l.type}});
    EXPECT_EQ(score_in_mode(white, 2) - score_in_mode(white, 0), -l.penalty) << l.white_square;
    EXPECT_EQ(score_in_mode(white, 1), score_in_mode(white, 0)) << l.white_square;
    // A promoted piece or the other colour on the square is not penalised.
    const Position other = position_with({{l.black_square, -l.type}});
    EXPECT_EQ(score_in_mode(other, 1), score_in_mode(other, 0)) << l.black_square;
    const Position promoted = position_with({{l.black_square, promote_piece[l.type]}});
    EXPECT_EQ(score_in_mode(promoted, 1), score_in_mode(promoted, 0)) << l.black_square;
  }
}

TEST(KingAreaValue, OnlyAnExactKeyInTheKingsBucketCounts) {
  use_default_test_keys();
  KingAreaEntry* table = writable_weights().king_area;
  init_king_area();
  std::fill(table, table + KING_AREA_SLOTS, KingAreaEntry{0, 0, 0});
  Position p;
  set_start_position(p);
  const uint64_t black_key = king_area_key(BLACK, p), white_key = king_area_key(WHITE, p);
  const int32_t black_slot = king_area_slot(BLACK, p, black_key);
  const int32_t white_slot = king_area_slot(WHITE, p, white_key);
  // The bucket is the king's square in its owner's view: 76 for BLACK, and WHITE's king on 4
  // rotates to 76 as well.
  EXPECT_EQ(black_slot / KING_AREA_BUCKET_STRIDE, 76);
  EXPECT_EQ(white_slot / KING_AREA_BUCKET_STRIDE, 80 - 4);
  // The start position is symmetric: both boxes hash alike.
  EXPECT_EQ(black_key, white_key);
  // The slot is right but one key bit differs, so the entry must be ignored.
  table[black_slot] = {black_key ^ 1, 500, 0};
  EXPECT_EQ(king_area_value(p), 0);
  table[black_slot] = {black_key, 500, 0};
  // Same key, same slot: BLACK adds and WHITE subtracts the one entry.
  EXPECT_EQ(king_area_value(p), 0);
  Position moved = p;
  moved.board[58] = 0;  // BLACK's 5g pawn gone: only BLACK's box changes
  moved.board[49] = FU;
  // The board was edited directly, so the position's keys have to be recomputed to match it.
  compute_keys(moved);
  const uint64_t moved_key = king_area_key(BLACK, moved);
  table[king_area_slot(BLACK, moved, moved_key)] = {moved_key, 321, 0};
  // BLACK finds the new entry of 321 while WHITE still finds the start position's 500, giving
  // -179.
  EXPECT_EQ(king_area_value(moved), 321 - 500);
  std::fill(table, table + KING_AREA_SLOTS, KingAreaEntry{0, 0, 0});
  forget_test_weights();
}
}  // namespace
