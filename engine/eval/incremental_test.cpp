#include "eval/inaniwa.h"
#include "eval/incremental.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

#include "eval/evaluate.h"
#include "eval/feature_lists.h"
#include "eval/king_area.h"
#include "eval/random_weights.h"
#include "eval/weights.h"
#include "movegen/geometry.h"
#include "movegen/legal.h"
#include "position/keys.h"
#include "position/make_move.h"
#include "position/start_position.h"
#include "tests/support/test_moves.h"
#include "tests/support/test_positions.h"
#include "tests/support/test_weights.h"

namespace {
// What the move is, for coverage and for the refusal rule.
struct MoveKind {
  bool drop, capture, promotion, captures_promoted, refused;
};

MoveKind classify(const Position& before, const Move& m) {
  MoveKind k{};
  const int moving = m.from >= 0 ? std::abs(before.board[m.from]) : -m.from;
  const int captured = std::abs(before.board[m.to]);
  k.drop = m.from < 0;
  k.capture = captured != EMPTY;
  k.promotion = m.promote != 0;
  k.captures_promoted = captured > OU;
  auto excluded = [](int t) { return t == HI || t == OU || t == RY; };
  k.refused = inaniwa_mode != 0 || excluded(captured) || excluded(moving);
  return k;
}

// A legal move of `p` picked at random, preferring promotions, drops
// or captures three times in four, so that every kind of update is frequent.
Move pick_move(const Position& p, const Move* list, int n, uint64_t& rng) {
  const int preference = static_cast<int>(splitmix64(rng) % 4);
  std::vector<int> preferred;
  for (int i = 0; i < n; ++i) {
    const Move& m = list[i];
    if ((preference == 0 && m.from >= 0 && m.promote) || (preference == 1 && m.from < 0) ||
        (preference == 2 && m.from >= 0 && p.board[m.to] != EMPTY))
      preferred.push_back(i);
  }
  if (!preferred.empty()) return list[preferred[splitmix64(rng) % preferred.size()]];
  return list[splitmix64(rng) % n];
}

EvalCache cache;

// The evaluation state of `lists` with pair views `views` (unknown by default).
EvalState with_views(const FeatureLists& lists, const PairViews& views = PairViews{}) {
  EvalState s;
  static_cast<FeatureLists&>(s) = lists;
  s.views = views;
  return s;
}

struct Coverage {
  int moves = 0, delta_paths = 0, drops = 0, captures = 0, promotions = 0, captures_promoted = 0,
      refused = 0, hits = 0, null_moves = 0, king_area_found = 0, king_moves_by_views = 0,
      king_captures_by_views = 0;
};

// Plays `games` random legal games; at every move checks evaluation_delta,
// evaluate_incremental (miss, carrying the pair views as the searches do), the
// cache (hit) and a null move against evaluate_full, and the colour-swapped twin
// against the position.
void play_random_games(int games, int max_plies, uint64_t seed, Coverage* c) {
  init_geometry();
  uint64_t rng = seed;
  static Move list[MAX_MOVES];
  for (int game = 0; game < games; ++game) {
    clear_eval_cache(cache);
    Position p;
    set_start_position(p);
    int side = BLACK;
    FeatureLists state = full_state(p);
    PairViews views;
    {
      FeatureLists scratch;
      evaluate_full(p, scratch.b, scratch.w, &scratch.count, &views);
    }
    for (int ply = 0; ply < max_plies; ++ply) {
      const int n = generate_legal_moves(side, p, list);
      if (n == 0) break;
      const Move m = pick_move(p, list, n, rng);
      const Position previous = p;
      const MoveKind kind = classify(previous, m);
      make_move(side, p, m);
      side = 1 - side;
      if (ply % 2 == 0) plant_king_area_entries(p);
      SCOPED_TRACE(::testing::Message() << "game " << game << " ply " << ply + 1);

      const FeatureLists expected = full_state(p);
      const int32_t expected_total = evaluation_total(side, p, expected.score);
      PairViews expected_views;
      {
        FeatureLists scratch;
        evaluate_full(p, scratch.b, scratch.w, &scratch.count, &expected_views);
      }

      // Incremental path alone.
      EvalState delta_state;
      int32_t delta = 0;
      const bool accepted =
          evaluation_delta(p, previous, side, m, &delta, with_views(state), &delta_state);
      EXPECT_EQ(accepted, !kind.refused);
      if (accepted) {
        ++c->delta_paths;
        delta_state.score = state.score + delta;
        EXPECT_TRUE(same_features(delta_state, expected))
            << delta_state.score << " " << expected.score;
        EXPECT_EQ(delta_state.count, state.count + (kind.drop ? 1 : kind.capture ? -1 : 0));
      }

      // The entry the searches call: a miss (or an earlier visit's entry).
      const bool cached =
          cache.entries[side][position_key(p) & EVAL_CACHE_MASK].key == position_key(p);
      // The search's scores may carry a term the full evaluation leaves out (the root's
      // king-area term): a king move is evaluated afresh, so it must not show up there.
      const bool king_move = m.from >= 0 && std::abs(previous.board[m.from]) == OU;
      const int32_t carried = king_move ? 7 : 0;
      EvalState before = with_views(state, views);
      before.score += carried;
      EvalState next;
      EXPECT_EQ(evaluate_incremental(side, p, previous, m, before, &next, cache), expected_total);
      const PairViews& next_views = next.views;
      EXPECT_TRUE(same_features(next, expected)) << next.score << " " << expected.score;
      // Views, where known, are those of p; outside the inaniwa modes they stay known.
      if (next_views.key != 0) {
        EXPECT_EQ(next_views.key, position_key(p));
        EXPECT_EQ(next_views.black, expected_views.black);
        EXPECT_EQ(next_views.white, expected_views.white);
      } else {
        EXPECT_NE(inaniwa_mode, 0);
      }
      if (king_move && !cached && views.key != 0 && inaniwa_mode == 0) {
        ++c->king_moves_by_views;
        c->king_captures_by_views += kind.capture;
      }
      c->hits += cached;
      if (kind.refused && !cached) {
        // A refused move yields what evaluate_full yields, lists in its order too.
        EXPECT_EQ(next.count, expected.count);
        EXPECT_TRUE(std::equal(next.b, next.b + next.count, expected.b));
        EXPECT_TRUE(std::equal(next.w, next.w + next.count, expected.w));
      }

      // A hit reproduces the miss, whatever previous and move say.
      EvalState nothing = with_views(expected);
      nothing.score = -999;
      nothing.count = 0;
      EvalState hit;
      EXPECT_EQ(evaluate_incremental(side, p, previous, list[0], nothing, &hit, cache),
                expected_total);
      EXPECT_EQ(hit.score, next.score);
      EXPECT_EQ(hit.count, next.count);
      EXPECT_TRUE(std::equal(hit.b, hit.b + hit.count, next.b));
      EXPECT_TRUE(std::equal(hit.w, hit.w + hit.count, next.w));

      // A null move hands the turn over: always the full evaluation, whatever the
      // score before carries.
      if (ply % 5 == 0) {
        Move null_move;
        EvalState after_null;
        EXPECT_FALSE(evaluation_delta(p, p, 1 - side, null_move, &delta, next, &after_null));
        EvalState before_null = next;
        before_null.score += 7;
        EXPECT_EQ(evaluate_incremental(1 - side, p, p, null_move, before_null, &after_null, cache),
                  -expected_total);
        EXPECT_TRUE(same_features(after_null, expected));
        ++c->null_moves;
      }

      // The colour-swapped, rotated twin with the other side to move is worth the same.
      if (inaniwa_mode == 0) {
        const Position twin = mirror_position(p);
        EXPECT_EQ(evaluation_total(1 - side, twin, full_state(twin).score), expected_total);
      }

      ++c->moves;
      c->drops += kind.drop;
      c->captures += kind.capture;
      c->promotions += kind.promotion;
      c->captures_promoted += kind.captures_promoted;
      c->refused += kind.refused;
      c->king_area_found += king_area_value(p) != 0;
      state = next;
      views = next_views;
      if (::testing::Test::HasFailure()) return;
    }
  }
}

TEST(EvaluateIncremental, EqualsFullAlongRandomLegalGames) {
  use_random_test_weights();
  Coverage c;
  play_random_games(60, 160, 0x5EED, &c);
  // Every kind of update happened often enough to mean something.
  EXPECT_GT(c.moves, 5000);
  EXPECT_GT(c.delta_paths, 2000);
  EXPECT_GT(c.drops, 300);
  EXPECT_GT(c.captures, 300);
  EXPECT_GT(c.promotions, 100);
  EXPECT_GT(c.captures_promoted, 30);
  EXPECT_GT(c.refused, 300);
  EXPECT_GT(c.null_moves, 500);
  EXPECT_GT(c.king_area_found, 1000);
  EXPECT_GT(c.king_moves_by_views, 100);
  EXPECT_GT(c.king_captures_by_views, 20);
  forget_test_weights();
}

TEST(EvaluateIncremental, InaniwaModesAlwaysTakeTheFullEvaluation) {
  use_random_test_weights();
  for (int mode : {1, 2}) {
    inaniwa_mode = mode;
    Coverage c;
    play_random_games(8, 80, 0xABC + mode, &c);
    inaniwa_mode = 0;
    EXPECT_EQ(c.delta_paths, 0);
    EXPECT_GT(c.moves, 300);
  }
  forget_test_weights();
}

// The lists keep their order through updates: a changed entry stays in place,
// a captured piece's entry closes its gap and a dropped piece goes to the end,
// unlike evaluate_full's ascending-square order.
TEST(EvaluationDelta, ListOrderAfterCaptureDropAndQuietMove) {
  use_random_test_weights();
  // BLACK: pawn 7g (56), silver 3g (60); WHITE: knight 7c (20), gold 4f (51), a pawn in hand.
  Position p = position_with({{20, -KE}, {51, -KI}, {56, FU}, {60, GI}}, {{7 + 0, 1}});
  FeatureLists state = full_state(p);
  const struct {
    const char* what;
    int side;  // the mover
    Move m;
    std::vector<std::pair<int, int>> board;  // expected entries 14.. as {code, square}
  } steps[] = {
      {"silver takes the gold", BLACK, board_move(60, 51), {{-KE, 20}, {FU, 56}, {GI, 51}}},
      {"pawn drop", WHITE, drop_move(FU, 40), {{-KE, 20}, {FU, 56}, {GI, 51}, {-FU, 40}}},
      {"quiet pawn", BLACK, board_move(56, 47), {{-KE, 20}, {FU, 47}, {GI, 51}, {-FU, 40}}},
  };
  for (const auto& step : steps) {
    const Position previous = p;
    make_move(step.side, p, step.m);
    EvalState next;
    int32_t delta = 0;
    ASSERT_TRUE(evaluation_delta(p, previous, 1 - step.side, step.m, &delta, with_views(state), &next))
        << step.what;
    next.score = state.score + delta;
    const FeatureLists expected = full_state(p);
    EXPECT_TRUE(same_features(next, expected)) << step.what;
    ASSERT_EQ(next.count, HAND_FEATURES + static_cast<int>(step.board.size())) << step.what;
    EXPECT_TRUE(std::equal(next.b, next.b + HAND_FEATURES, expected.b)) << step.what;
    EXPECT_TRUE(std::equal(next.w, next.w + HAND_FEATURES, expected.w)) << step.what;
    for (size_t i = 0; i < step.board.size(); ++i) {
      const auto [code, square] = step.board[i];
      EXPECT_EQ(next.b[HAND_FEATURES + i], black_view_feature(code, square)) << step.what << i;
      EXPECT_EQ(next.w[HAND_FEATURES + i], white_view_feature(code, square)) << step.what << i;
    }
    state = next;
  }
}

TEST(EvaluateIncremental, ClearedCacheHoldsNoPosition) {
  use_random_test_weights();
  Position p;
  set_start_position(p);
  EvalState s;
  Move null_move;
  evaluate_incremental(BLACK, p, p, null_move, EvalState{}, &s, cache);
  EXPECT_EQ(cache.entries[BLACK][position_key(p) & EVAL_CACHE_MASK].key, position_key(p));
  // The other side to move has its own table.
  EXPECT_NE(cache.entries[WHITE][position_key(p) & EVAL_CACHE_MASK].key, position_key(p));
  clear_eval_cache(cache);
  for (const auto& table : cache.entries)
    for (const EvalCacheEntry& e : table) ASSERT_TRUE(e.key == 0 && e.score == 0);
}
}  // namespace
