/*
 * Checks move ordering from the learned tables up to the sorted list: history, killers, root
 * candidates and counter moves first, then the scoring that reads them, then selection and
 * sorting. The tests work on one shared search thread and on global tables, so state left by one
 * test is visible to the next, and each clears or sets the entries it depends on. Scoring tests
 * generate moves into a ply record, call score_moves on that same record, and then look moves up
 * by identity because scoring reorders the list. Expected exchange values come from
 * static_exchange rather than from the scoring code.
 */
#include "search/ordering.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "movegen/attacks.h"
#include "movegen/exchange.h"
#include "movegen/geometry.h"
#include "movegen/moves.h"
#include "search/scores.h"
#include "search/search_thread.h"
#include "tests/support/test_keys.h"
#include "tests/support/test_moves.h"
#include "tests/support/test_positions.h"
#include "tests/support/test_weights.h"

namespace {
SearchThread& thread = main_search_thread;
// A zeroed position for tests that place just the pieces whose types history_index reads at the
// move's origin.
Position empty_position() {
  Position p;
  std::memset(&p, 0, sizeof p);
  return p;
}

TEST(HistoryIndex, FollowsTheBlockLayout) {
  Position p = empty_position();
  p.board[75] = KI;
  p.board[80] = -RY;
  // The last two digits are from + 10, and drops have a negative from: the pawn drop gives 40 x
  // 100 + 9, so its from is -1. The WHITE rook drop below gives 81 x 100 + 3, so its from is -7.
  EXPECT_EQ(history_index(BLACK, p, drop_move(FU, 40)), 4009);
  EXPECT_EQ(history_index(WHITE, p, drop_move(HI, 0)), 8103);
  // A board move's block comes from the piece on its origin square: (168685 - 85) / 100 = 1686 =
  // 20 x 81 + 66, and block 20 is 4 x type 5 with side 0 and no promotion.
  EXPECT_EQ(history_index(BLACK, p, board_move(75, 66)), 168685);
  // The largest index: a WHITE dragon with the promote flag set, square 80 to 80.
  EXPECT_EQ(history_index(WHITE, p, board_move(80, 80, true)), 485990);
  // The table holds 60 blocks x 81 destinations x 100 origins = 486000 entries, and the largest
  // block is 1 + 2 + 4 x 14 = 59.
  EXPECT_LT(485990, HISTORY_SIZE);
  // The null move (from = MOVE_NONE) falls in the drop block with last digits 00.
  Move none;
  none.to = 80;
  EXPECT_EQ(history_index(WHITE, p, none), (81 + 80) * 100);
}

// Gives each test zeroed history tables and a five-move list mixing quiet, tactical and promoting
// moves, so that it can see which of them are counted.
class HistoryUpdate : public ::testing::Test {
 protected:
  void SetUp() override {
    std::memset(history_good, 0, sizeof history_good);
    std::memset(history_tried, 0, sizeof history_tried);
    p_ = empty_position();
    p_.board[60] = GI;
    p_.board[61] = KI;
    p_.board[62] = FU;
    // 0 quiet, 1 tactical, 2 promoting, 3 quiet, 4 quiet
    Move* list = thread.plies[PLY].moves;
    list[0] = board_move(60, 51);
    list[1] = board_move(61, 52);
    list[1].tactical = 1;
    list[2] = board_move(60, 51, true);
    list[3] = board_move(61, 53);
    list[4] = board_move(62, 53);
  }
  // Uses p_, the position before the moves, because the index depends on the piece still standing
  // on the origin. Moves 0 and 2 differ only in the promote flag and so have separate entries.
  int32_t h(int i) const { return history_index(BLACK, p_, thread.plies[PLY].moves[i]); }

  static constexpr int PLY = 3;
  Position p_;
};

TEST_F(HistoryUpdate, CutoffCountsTheMovesBeforeItAndTheGoodMoveOnce) {
  // Count 3 covers slots 0 to 2, of which only slot 0 is quiet and non-promoting. The good move in
  // slot 3 lies outside that range and is still expected to be tried once.
  history_update(BLACK, p_, thread.plies[PLY].moves, thread.plies[PLY].moves[3], 12, 3);
  EXPECT_EQ(history_tried[h(0)], 12);
  EXPECT_EQ(history_good[h(0)], 0);
  EXPECT_EQ(history_tried[h(1)], 0);  // tactical
  EXPECT_EQ(history_tried[h(2)], 0);  // promoting
  EXPECT_EQ(history_tried[h(3)], 12);
  EXPECT_EQ(history_good[h(3)], 12);
  EXPECT_EQ(history_tried[h(4)], 0);  // after the cutting move
}

TEST_F(HistoryUpdate, BestMoveInsideTheListIsTriedOnce) {
  // Here the good move is itself among the five counted moves, so counting it both as a listed
  // move and as the good move would give 2 tries instead of 1.
  history_update(BLACK, p_, thread.plies[PLY].moves, thread.plies[PLY].moves[0], -4, 5);  // negative depth counts 1
  EXPECT_EQ(history_tried[h(0)], 1);
  EXPECT_EQ(history_good[h(0)], 1);
  EXPECT_EQ(history_tried[h(3)], 1);
  EXPECT_EQ(history_tried[h(4)], 1);
  EXPECT_EQ(history_good[h(4)], 0);
}

TEST_F(HistoryUpdate, TacticalOrPromotingGoodMoveLearnsNothing) {
  // Count 5 includes the quiet moves 0, 3 and 4. They must stay at zero too: a good move that is
  // tactical or promoting cancels the whole update, not just its own credit.
  history_update(BLACK, p_, thread.plies[PLY].moves, thread.plies[PLY].moves[1], 12, 5);
  history_update(BLACK, p_, thread.plies[PLY].moves, thread.plies[PLY].moves[2], 12, 5);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(history_tried[h(i)], 0) << i;
}

TEST_F(HistoryUpdate, PassingTenThousandTriesHalvesBothCounts) {
  history_tried[h(0)] = 9997;
  history_good[h(0)] = 101;
  history_tried[h(4)] = 9996;  // the good move: the limit is not applied to it
  // Move 0 reaches 9997 + 4 = 10001 tries, which is past the limit, so both counts are halved with
  // integer division: 10001 to 5000 and 101 to 50. Move 4 reaches exactly 10000.
  history_update(BLACK, p_, thread.plies[PLY].moves, thread.plies[PLY].moves[4], 4, 1);
  EXPECT_EQ(history_tried[h(0)], 5000);
  EXPECT_EQ(history_good[h(0)], 50);
  EXPECT_EQ(history_tried[h(4)], 10000);
  history_update(BLACK, p_, thread.plies[PLY].moves, thread.plies[PLY].moves[4], 8, 1);
  EXPECT_EQ(history_tried[h(4)], 10008);
  EXPECT_EQ(history_tried[h(0)], 5008);
}

TEST(HistoryAgeing, FirstPreparationZeroesLaterOnesDivideBy1024) {
  history_good[7] = 2047;
  history_tried[7] = 5000;
  // Set by hand because an earlier preparation may already have cleared it. Mere division would
  // leave 2047 / 1024 = 1, so the zero expected below proves that the table was reset.
  history_reset_flag = 1;
  prepare_history();
  EXPECT_EQ(history_good[7], 0);
  EXPECT_EQ(history_reset_flag, 0);
  history_good[7] = 2047;
  history_tried[7] = 1023;
  prepare_history();
  EXPECT_EQ(history_good[7], 1);
  EXPECT_EQ(history_tried[7], 0);
}

TEST(Killers, LatestFirstAndNoDuplicate) {
  clear_killers(thread);
  EXPECT_EQ(thread.plies[47].killers[0].from, MOVE_NONE);
  EXPECT_EQ(thread.plies[0].killers[1].order_score, -INFINITE_SCORE);
  update_killers(thread.plies[5], board_move(60, 51), 40);
  update_killers(thread.plies[5], board_move(61, 52), 70);
  EXPECT_TRUE(same_move(thread.plies[5].killers[0], board_move(61, 52)));
  EXPECT_EQ(thread.plies[5].killers[0].order_score, 70);
  EXPECT_TRUE(same_move(thread.plies[5].killers[1], board_move(60, 51)));
  EXPECT_EQ(thread.plies[5].killers[1].order_score, 40);
  // Repeating the first killer must refresh its score and erase the second. Shifting as usual
  // would put the same move in both slots.
  update_killers(thread.plies[5], board_move(61, 52), 90);  // the first killer again
  EXPECT_TRUE(same_move(thread.plies[5].killers[0], board_move(61, 52)));
  EXPECT_EQ(thread.plies[5].killers[0].order_score, 90);
  EXPECT_EQ(thread.plies[5].killers[1].from, MOVE_NONE);
  EXPECT_EQ(thread.plies[4].killers[0].from, MOVE_NONE);
}

TEST(RootCandidates, CountHitsAndStopAddingWhenFull) {
  clear_root_candidates();
  // Two records of one move make one entry with two hits, worth 100 each. The same squares with
  // the promote flag count as a different move and earn nothing.
  record_root_candidate(board_move(56, 47));
  record_root_candidate(board_move(56, 47));
  record_root_candidate(drop_move(KI, 47));
  EXPECT_EQ(root_candidate_count, 2);
  EXPECT_EQ(root_candidate_hits[0], 2);
  EXPECT_EQ(root_candidate_bonus(board_move(56, 47)), 200);
  EXPECT_EQ(root_candidate_bonus(board_move(56, 47, true)), 0);
  // Two entries exist already, so the pawn drop to square `to` lands in entry 2 + to. Square 45
  // fills entry 47, the last of 48, and the drop to 46 finds the table full.
  for (int to = 0; to < 60; ++to) record_root_candidate(drop_move(FU, to));
  EXPECT_EQ(root_candidate_count, MAX_ROOT_CANDIDATES);
  EXPECT_EQ(root_candidate_bonus(drop_move(FU, 45)), 100);  // the 48th move
  EXPECT_EQ(root_candidate_bonus(drop_move(FU, 46)), 0);    // not entered
  record_root_candidate(board_move(56, 47));
  EXPECT_EQ(root_candidate_hits[0], 3);  // known moves still count
  clear_root_candidates();
  EXPECT_EQ(root_candidate_count, 0);
  EXPECT_EQ(root_candidate_hits[0], 0);
  EXPECT_EQ(root_candidates[47].from, MOVE_NONE);
}

TEST(CutoffBookkeeping, HistoryCounterMoveAndKillersEachHaveTheirRule) {
  constexpr int PLY = 2;
  constexpr int32_t PREVIOUS = 4009;
  Position p = empty_position();
  p.board[60] = GI;
  // record_cutoff takes the history position from the ply record, so the silver must stand on
  // square 60 there as well as in the local p used for the expected index.
  thread.plies[PLY].position = p;
  struct Case {
    const char* what;
    uint8_t tactical, promote;
    int16_t see;
    int in_check, gives_check;
    int32_t previous;
    bool history, counter, killer;
  };
  // Each row sets the inputs of one cutoff and says which of the three tables must learn from it.
  // The previous index 0 stands for the root, where no counter move is stored even for a winning
  // capture.
  const Case cases[] = {
      {"quiet", 0, 0, 0, 0, 0, PREVIOUS, true, false, true},
      {"quiet check: history only", 0, 0, 0, 0, 1, PREVIOUS, true, false, false},
      {"quiet, node in check", 0, 0, 0, 1, 0, PREVIOUS, false, false, true},
      {"winning capture", 1, 0, 200, 0, 0, PREVIOUS, false, true, false},
      {"losing capture", 1, 0, -200, 0, 0, PREVIOUS, false, false, true},
      {"capture at the root", 1, 0, 200, 0, 0, 0, false, false, false},
      {"quiet promotion", 0, 1, 0, 0, 0, PREVIOUS, false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::memset(history_good, 0, sizeof history_good);
    clear_counter_moves();
    clear_killers(thread);
    Move m = board_move(60, 51, c.promote != 0);
    m.tactical = c.tactical;
    m.see_value = c.see;
    thread.plies[PLY].moves[0] = m;
    // Index 0 means that no moves were tried before the cutoff, so the depth of 8 credited to m is
    // the only history change to look for. The score 77 must reappear as the killer's order_score.
    record_cutoff(thread.plies[PLY], BLACK, m, 0, c.in_check, c.gives_check, 8, c.previous, 77);
    EXPECT_EQ(history_good[history_index(BLACK, p, m)] == 8, c.history);
    EXPECT_EQ(same_move(counter_moves[c.previous], m), c.counter);
    EXPECT_EQ(same_move(thread.plies[PLY].killers[0], m), c.killer);
    if (c.killer) {
      EXPECT_EQ(thread.plies[PLY].killers[0].order_score, 77);
    }
  }
}

// Sets up one position offering a losing capture, a winning capture, a quiet move to an attacked
// square, gold drops and a king step. Squares are numbered rank by rank from 9a = 0, so 5h is 7 x
// 9 + 4 = 67.
class MoveScoring : public ::testing::Test {
 protected:
  static constexpr int PLY = 1;
  void SetUp() override {
    use_default_test_keys();
    init_geometry();
    // WHITE: king 5a, gold 6d guarding the pawn on 5e, loose pawn on 1e.
    // BLACK: king 5i, rook 5h, lance 1i, a gold in hand.
    thread.position = position_from_sfen("4k4/9/9/3g5/4p3p/9/9/4R4/4K3L b G 1");
    std::memset(history_good, 0, sizeof history_good);
    std::memset(history_tried, 0, sizeof history_tried);
    clear_killers(thread);
    // score_moves reads this slot as the previous best move, and a move left by another test would
    // earn the 120000 base score.
    thread.pv_table[PLY][0].from = MOVE_NONE;
    n_ = generate_moves(BLACK, thread.position, thread.plies[PLY].moves);
  }
  // The scored copy of m in the list.
  const Move& find(const Move& m) const {
    for (int i = 0; i < n_; ++i)
      if (same_move(thread.plies[PLY].moves[i], m)) return thread.plies[PLY].moves[i];
    // ADD_FAILURE records the failure without leaving the function, so a valid reference must
    // still be returned.
    ADD_FAILURE() << "move not generated";
    return thread.plies[PLY].moves[0];
  }
  int32_t see(const Move& m) { return static_exchange(BLACK, thread.position, m); }
  void set_history(const Move& m, uint16_t good, uint16_t tried) {
    const int32_t h = history_index(BLACK, thread.position, m);
    history_good[h] = good;
    history_tried[h] = tried;
  }
  bool score(const Move& hm1, const Move& hm2, const Move& cm) {
    return score_moves(thread, BLACK, PLY, n_, hm1, hm2, cm);
  }

  int n_ = 0;
  const Move none_;
  const Move rook_takes_guarded_pawn = board_move(67, 40);
  const Move lance_takes_loose_pawn = board_move(80, 44);
  const Move rook_to_attacked_square = board_move(67, 49);
  const Move gold_drop_5b = drop_move(KI, 13);
  const Move gold_drop_4b = drop_move(KI, 14);
  const Move gold_drop_6b = drop_move(KI, 12);
  const Move king_step = board_move(76, 77);
};

TEST_F(MoveScoring, TacticalPathForCapturesAndKillers) {
  ASSERT_GT(n_, 0);
  set_history(rook_takes_guarded_pawn, 10, 4);  // bonus 10 x 3000 / 5 = 6000
  set_history(lance_takes_loose_pawn, 10, 4);
  set_history(rook_to_attacked_square, 1, 2);  // bonus 1000
  // Being a killer sends this move down the tactical path although its destination is empty.
  update_killers(thread.plies[PLY], rook_to_attacked_square, 55);
  const int32_t s_guarded = see(rook_takes_guarded_pawn);
  const int32_t s_loose = see(lance_takes_loose_pawn);
  const int32_t s_killer = see(rook_to_attacked_square);
  ASSERT_LT(s_guarded, 0);
  ASSERT_GE(s_loose, 0);
  ASSERT_LT(s_killer, 0);
  // Captures and killers are valued at once, so their scores can be read without complete_scores.
  ASSERT_TRUE(score(none_, none_, none_));

  const Move& guarded = find(rook_takes_guarded_pawn);
  EXPECT_EQ(guarded.tactical, 1);
  EXPECT_EQ(guarded.see_value, s_guarded);
  // The losing penalty and the history bonus of 6000 cancel here, while the winning capture below
  // has the same history counts but must ignore them.
  EXPECT_EQ(guarded.order_score, s_guarded + 12000 - 6000 + 6000);
  const Move& loose = find(lance_takes_loose_pawn);
  EXPECT_EQ(loose.tactical, 1);
  EXPECT_EQ(loose.order_score, s_loose + 12000);  // no history for a winning capture
  const Move& killer = find(rook_to_attacked_square);
  EXPECT_EQ(killer.tactical, 1);
  // A losing killer gets half of the penalty back and still earns its history: 12000 - 6000 + 3000
  // + 1000 = 10000 on top of the exchange value.
  EXPECT_EQ(killer.order_score, s_killer + 12000 - 6000 + 3000 + 1000);
}

TEST_F(MoveScoring, QuietPathAndTheBaseScores) {
  set_history(king_step, 3, 8);  // bonus 3 x 3000 / 9 = 1000
  thread.pv_table[PLY][0] = gold_drop_5b;
  // The three gold drops have a nonzero base score, so they are valued immediately. The king step
  // has none and may be left with only a bound.
  ASSERT_TRUE(score(gold_drop_4b, gold_drop_6b, none_));
  complete_scores(thread, BLACK, PLY, thread.plies[PLY].moves, n_);  // the step waits behind three better moves
  const Move& step = find(king_step);
  EXPECT_EQ(step.tactical, 0);
  EXPECT_EQ(step.see_value, see(king_step));
  EXPECT_EQ(step.order_score, 1000 + see(king_step));
  EXPECT_EQ(find(gold_drop_5b).order_score, 120000 + see(gold_drop_5b));
  EXPECT_EQ(find(gold_drop_4b).order_score, 13000 + see(gold_drop_4b));
  EXPECT_EQ(find(gold_drop_6b).order_score, 12000 + see(gold_drop_6b));
  // The counter move replaces even the previous best's score.
  ASSERT_TRUE(score(gold_drop_4b, gold_drop_6b, gold_drop_5b));
  // Still the previous best in pv_table, so its base would be 120000 if the counter move were not
  // checked last.
  EXPECT_EQ(find(gold_drop_5b).order_score, 10000 + see(gold_drop_5b));
}

TEST_F(MoveScoring, RootMovesGetTheirHitBonus) {
  clear_root_candidates();
  record_root_candidate(king_step);
  record_root_candidate(king_step);
  n_ = generate_moves(BLACK, thread.position, thread.plies[0].moves);
  thread.pv_table[0][0].from = MOVE_NONE;
  // At ply 0 quiet moves never wait, so the scores are final on return. History is zero, leaving
  // two hits x 100 plus the exchange value.
  ASSERT_TRUE(score_moves(thread, BLACK, 0, n_, none_, none_, none_));
  for (int i = 0; i < n_; ++i) {
    if (same_move(thread.plies[0].moves[i], king_step)) {
      EXPECT_EQ(thread.plies[0].moves[i].order_score, 200 + see(king_step));
    }
  }
  // The candidate table is global, and hits left here would change later root scores.
  clear_root_candidates();
}

TEST_F(MoveScoring, AnEmptyListStaysUntouched) {
  // With nothing ranked, the best index is still MAX_MOVES, and a swap using it would reach beyond
  // the list. Both this list's first move and the next ply's are watched for that.
  const Move first = thread.plies[PLY].moves[0], past = thread.plies[PLY + 1].moves[0];
  n_ = 0;
  EXPECT_TRUE(score(none_, none_, none_));
  EXPECT_TRUE(same_move(thread.plies[PLY].moves[0], first));
  EXPECT_TRUE(same_move(thread.plies[PLY + 1].moves[0], past));
}

TEST_F(MoveScoring, KingCaptureEndsTheScoring) {
  // BLACK's rook on 5h sees the WHITE king on 5c.
  thread.position = position_from_sfen("9/9/4k4/9/9/9/9/4R4/4K4 b - 1");
  n_ = generate_moves(BLACK, thread.position, thread.plies[PLY].moves);
  EXPECT_FALSE(score(none_, none_, none_));
}

// Along recorded games, with hash moves that often push every quiet move out of the
// two best and without them: the two moves scoring puts first are the two best of the
// complete scores, and every quiet move left waiting gets its exact score (history
// bonus plus exchange value) from complete_scores.
TEST(LazyExchangeScoring, SameTwoBestAndSameScoresAsScoringEveryMove) {
  use_default_test_keys();
  init_geometry();
  constexpr int PLY = 3;
  // A fixed seed makes the random history, killers and hash moves repeat from run to run.
  uint32_t state = 777;
  auto next = [&] { return state = state * 1103515245u + 12345u, state >> 16; };
  int deferred_seen = 0, positions = 0;
  for (const auto& game : perft_games())
    for (const GamePosition& g : replay_game(game)) {
      if (g.ply % 7 != 3) continue;
      thread.position = g.position;
      if (find_attacker(g.side, thread.position, thread.position.king_square[g.side]) != -1) continue;
      Move* list = thread.plies[PLY].moves;
      const int n = generate_moves(g.side, thread.position, list);
      // With fewer than three moves, none can rank below the two best and be left waiting.
      if (n < 3) continue;
      ++positions;
      std::memset(history_good, 0, sizeof history_good);
      std::memset(history_tried, 0, sizeof history_tried);
      clear_killers(thread);
      for (int i = 0; i < n; ++i) {
        const int32_t h = history_index(g.side, thread.position, list[i]);
        // Tries range from 0 to 49 and successes never exceed them, so the bonus is at most 49 x
        // 3000 / 50 = 2940. That keeps it within the 16-bit limit for moves allowed to wait.
        history_tried[h] = static_cast<uint16_t>(next() % 50);
        history_good[h] = static_cast<uint16_t>(next() % (history_tried[h] + 1));
      }
      update_killers(thread.plies[PLY], list[next() % n], 1);
      thread.pv_table[PLY][0].from = MOVE_NONE;
      const Move none;
      for (bool hashed : {false, true}) {
        const Move hm1 = hashed ? list[next() % n] : none, hm2 = hashed ? list[next() % n] : none;
        // Scoring reorders the list and ties go to the earlier move, so the second run must start
        // from the generated order.
        const std::vector<Move> generated(list, list + n);
        ASSERT_TRUE(score_moves(thread, g.side, PLY, n, hm1, hm2, none));
        std::vector<Move> lazy(list, list + n);
        std::copy(generated.begin(), generated.end(), list);  // what the node itself sees next
        ASSERT_TRUE(score_moves(thread, g.side, PLY, n, hm1, hm2, none));  // places the two best itself
        std::vector<Move> complete = lazy;
        // Relies on the enemy attack map left in the ply record. The second scoring rebuilt it
        // from the same position, so it still fits the copy taken after the first.
        complete_scores(thread, g.side, PLY, complete.data(), n);
        for (int i = 0; i < n; ++i) {
          const Move& m = complete[i];
          // Counts moves whose provisional score changed. A bound that happens to equal the exact
          // score goes unnoticed, so this may undercount the waiting moves.
          if (lazy[i].order_score != m.order_score) ++deferred_seen;
          // The formula below holds for plain quiet moves: captures and killers add the tactical
          // base, and hash moves add their own.
          if (m.tactical != 0 || thread.position.board[m.to] != EMPTY) continue;
          if (same_move(m, hm1) || same_move(m, hm2)) continue;
          const int32_t h = history_index(g.side, thread.position, m);
          const int32_t exchange = static_exchange(g.side, thread.position, m);
          ASSERT_EQ(m.see_value, exchange) << "ply " << g.ply << " move " << i;
          ASSERT_EQ(m.order_score, history_good[h] * 3000 / (history_tried[h] + 1) + exchange)
              << "ply " << g.ply << " move " << i;
        }
        // Selects again with every score exact. If a bound had been too low, a completed quiet
        // move could now climb above the two that scoring put first.
        select_two_best(complete.data(), n);
        for (int k = 0; k < 2; ++k) {
          ASSERT_TRUE(same_move(list[k], complete[k])) << "ply " << g.ply << " slot " << k;
          ASSERT_EQ(list[k].order_score, complete[k].order_score) << "ply " << g.ply << " slot " << k;
          ASSERT_EQ(list[k].see_value, complete[k].see_value) << "ply " << g.ply << " slot " << k;
        }
        std::copy(generated.begin(), generated.end(), list);
      }
    }
  // Guards against passing because hardly any position or waiting move was examined.
  EXPECT_GT(positions, 100);
  EXPECT_GT(deferred_seen, 1000);  // the waiting path was taken
}

// Moves scored by `order_score`, identified by their list index kept in see_value.
std::vector<Move> scored(const std::vector<int>& scores) {
  std::vector<Move> list;
  for (size_t i = 0; i < scores.size(); ++i) {
    // All moves share the same squares, so only the index in see_value tells them apart after
    // reordering.
    Move m = board_move(0, 1);
    m.order_score = scores[i];
    m.see_value = static_cast<int16_t>(i);
    list.push_back(m);
  }
  return list;
}

std::vector<int> ids(const std::vector<Move>& list) {
  std::vector<int> out;
  for (const Move& m : list) out.push_back(m.see_value);
  return out;
}

TEST(MoveSelection, TwoBestBySingleScan) {
  // In the last case the best is index 1 and the second is index 3, since a tie keeps the earlier
  // move first. Swapping slots 0 and 1, then 1 and 3, gives 1, 3, 2, 0, 4: the rest is displaced,
  // not sorted.
  const struct {
    std::vector<int> scores;
    std::vector<int> order;
  } cases[] = {
      {{5}, {0}},
      {{1, 9}, {1, 0}},
      {{3, 8, 5}, {1, 2, 0}},
      {{5, 8, 1}, {1, 0, 2}},
      {{5, 1, 8}, {2, 0, 1}},     // the second best was in slot 0
      {{9, 1, 9}, {0, 2, 1}},     // ties keep the earlier move
      {{4, 4, 4}, {0, 1, 2}},
      {{0, 7, 2, 7, 6}, {1, 3, 2, 0, 4}},
  };
  for (const auto& c : cases) {
    std::vector<Move> list = scored(c.scores);
    select_two_best(list.data(), static_cast<int>(list.size()));
    EXPECT_EQ(ids(list), c.order) << ::testing::PrintToString(c.scores);
  }
}

TEST(MoveSelection, SortIsDescendingAndKeepsEqualScoresInListOrder) {
  // 24 is the longest list sorted by insertion alone, and 25 the shortest that merges, with runs
  // of 24 and 1. 100 takes passes of width 24, 48 and 96, ending in scratch, so the result must be
  // copied back.
  for (int n : {0, 1, 2, 7, 24, 25, 100, 600}) {
    std::vector<int> scores;
    uint32_t state = 12345;
    for (int i = 0; i < n; ++i) {
      state = state * 1103515245u + 12345u;
      // Scores span only -6 to 6, so longer lists are full of ties and an unstable sort would show
      // up in the ids.
      scores.push_back(static_cast<int>((state >> 16) % 13) - 6);
    }
    std::vector<Move> list = scored(scores);
    std::vector<Move> expected = list;
    std::stable_sort(expected.begin(), expected.end(),
                     [](const Move& a, const Move& b) { return a.order_score > b.order_score; });
    std::vector<Move> scratch(static_cast<size_t>(n));
    sort_moves(list.data(), n, scratch.data());
    EXPECT_EQ(ids(list), ids(expected)) << "n " << n;
  }
}
}  // namespace
