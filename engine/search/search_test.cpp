#include "search/search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

#include "eval/evaluate.h"
#include "eval/incremental.h"
#include "eval/weights.h"
#include "files/game_log.h"
#include "movegen/attacks.h"
#include "movegen/geometry.h"
#include "movegen/legal.h"
#include "position/game_state.h"
#include "position/make_move.h"
#include "position/move_text.h"
#include "position/start_position.h"
#include "search/clock.h"
#include "search/control.h"
#include "search/ordering.h"
#include "search/root_report.h"
#include "search/root_search.h"
#include "search/scores.h"
#include "search/search_thread.h"
#include "search/tt.h"
#include "tests/support/movegen_fixture.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_moves.h"
#include "tests/support/test_positions.h"
#include "tests/support/test_weights.h"

namespace {
SearchThread& thread = main_search_thread;
// Zero weights, and every search table as a fresh game leaves it.
class SearchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    use_zero_test_weights();
    init_geometry();
    reset_tables();
    info_output = 0;
    search_control.stop = 0;
    search_control.time_limit_ms = INT32_MAX;
  }
  void TearDown() override {
    info_output = 1;
    search_control.stop = 0;
    game_ply = 0;
  }

  static void reset_tables() {
    // Emptying the table keeps its moves, which order later searches: forget them too.
    for (TTEntry* table : tt_slots) {
      for (uint64_t i = 0; i <= tt_mask; ++i) {
        table[i].best_move = Move{};
        table[i].second_move = Move{};
      }
    }
    tt_clear();
    clear_eval_cache(thread.eval_cache);
    clear_counter_moves();
    clear_killers(thread);
    clear_root_candidates();
    history_reset_flag = 1;
    first_search_flag = 1;
    for (auto& row : thread.pv_table)
      for (Move& m : row) m = Move{};
  }

  // Sets the root position and game ply for `sfen`; returns the side to move.
  static int set_root(const char* sfen) {
    int side = BLACK;
    root_position = position_from_sfen(sfen, &side);
    thread.position = root_position;  // for the tests that search single nodes
    game_ply = side;
    return side;
  }

  // Runs the root search as the think step does, with no time limit.
  static int32_t run_root_search(int side, int32_t max_depth) {
    thread.node_count = 0;
    begin_root_search(INT32_MAX);
    return root_search(side, max_depth);
  }

  // Evaluation state of ply `ply` for a node reached by `last` from `before`,
  // as the parent would have left it.
  static void prepare_ply(int ply, const Position& before, const Move& last) {
    thread.plies[ply - 1].position = before;
    thread.plies[ply - 1].current_move = last;
    EvalState& state = thread.plies[ply].eval;
    state.score = evaluate_full(before, state.b, state.w, &state.count, &state.views);
  }
};

bool in_check(int side, const Position& p) {
  return find_attacker(side, p, p.king_square[side]) != -1;
}

// True when `side` to move in p is checkmated (a mate by pawn drop does not count:
// the caller never plays one).
bool is_mated(int side, const Position& p) {
  Move list[MAX_MOVES];
  return in_check(side, p) && generate_legal_moves(side, p, list) == 0;
}

// True when `first`, played by `side` in p, mates within three plies.
bool mates_in_three(int side, const Position& p, const Move& first) {
  if (!is_legal_move(side, p, first)) return false;
  Position after_first = p;
  make_move(side, after_first, first);
  if (is_mated(1 - side, after_first)) return first.from != -FU;
  Move replies[MAX_MOVES];
  const int n = generate_legal_moves(1 - side, after_first, replies);
  if (n == 0) return false;
  for (int i = 0; i < n; ++i) {
    Position after_reply = after_first;
    make_move(1 - side, after_reply, replies[i]);
    Move mates[MAX_MOVES];
    const int k = generate_legal_moves(side, after_reply, mates);
    bool found = false;
    for (int j = 0; j < k && !found; ++j) {
      if (mates[j].from == -FU) continue;
      Position end = after_reply;
      make_move(side, end, mates[j]);
      found = is_mated(1 - side, end);
    }
    if (!found) return false;
  }
  return true;
}

TEST_F(SearchTest, SolvesMatesInOneWithZeroWeights) {
  const struct {
    const char* sfen;
    const char* mate;
  } cases[] = {
      {"8k/9/8P/9/9/9/9/9/K8 b G 1", "G*1b"},        // gold on the pawn's head
      {"k8/pp7/8+R/9/9/9/9/9/4K4 b - 1", "1c1a"},    // back rank
      {"8k/9/9/9/9/9/p8/9/K8 w g 1", "G*9h"},        // the same for WHITE
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sfen);
    reset_tables();
    const int side = set_root(c.sfen);
    const int32_t score = run_root_search(side, 12);
    EXPECT_EQ(score, -NO_MOVE_SCORE);
    EXPECT_TRUE(same_move(thread.pv_table[0][0], usi_move(c.mate, side, root_position)))
        << "found " << (is_move(thread.pv_table[0][0]) ? move_to_usi(thread.pv_table[0][0]) : "none");
  }
}

TEST_F(SearchTest, SolvesMatesInThreeWithZeroWeights) {
  // Positions whose mates start with a check (the root prunes quiet moves
  // by futility, so a quiet first move may be found later than at 5 plies).
  const char* const cases[] = {
      "8k/9/8p/7B1/9/9/9/9/K8 b GGN 1",
      "8k/8p/7p1/9/9/9/9/9/K8 b BGL 1",
      "8k/9/9/9/9/9/1P7/P8/K8 w bgl 1",  // the one before, for WHITE
      "5l2k/5G1p1/9/9/9/9/9/9/K8 b GLS 1",
      "5l1sk/9/6g1S/9/9/9/9/9/K8 b GRS 1",
      "6n1k/9/7bg/9/9/9/9/9/K8 b BGL 1",
  };
  for (const char* sfen : cases) {
    SCOPED_TRACE(sfen);
    reset_tables();
    const int side = set_root(sfen);
    const Position start = root_position;
    const int32_t score = run_root_search(side, 20);
    EXPECT_EQ(score, -NO_MOVE_SCORE);
    EXPECT_TRUE(mates_in_three(side, start, thread.pv_table[0][0]))
        << "found " << (is_move(thread.pv_table[0][0]) ? move_to_usi(thread.pv_table[0][0]) : "none");
  }
}
TEST_F(SearchTest, PawnDropMateLosesForTheDropper) {
  // P*1b would mate: the king cannot take the gold-guarded pawn, the knight
  // holds 2a, the gold 2b. The rules forbid it, and the search scores it so.
  const int side = set_root("8k/9/p5N1G/9/9/9/9/9/K8 b P 1");
  const Move pawn_drop = usi_move("P*1b", side, root_position);
  const Position before = root_position;
  make_move(side, thread.position, pawn_drop);
  prepare_ply(1, before, pawn_drop);
  thread.plies[1].in_check = 1;
  EXPECT_EQ(search(thread, 1 - side, -INFINITE_SCORE, INFINITE_SCORE, 8, 1, 0), PAWN_DROP_MATE_SCORE);
  // A gold drop there is no mate (the king takes it); a real mate scores as usual.
  reset_tables();
  run_root_search(side, 12);
  EXPECT_TRUE(is_move(thread.pv_table[0][0]));
  EXPECT_FALSE(same_move(thread.pv_table[0][0], pawn_drop));
}

TEST_F(SearchTest, RepetitionAndHandDominanceAlongTheLine) {
  const int32_t GOES_ON = 0;  // the node went past the repetition test
  struct Case {
    const char* what;
    int side;
    int ply;
    std::initializer_list<int> earlier;  // plies holding the same board key
    int hand_now;                        // mover's pawns (BLACK) or lances (WHITE) now
    int hand_then;                       // the same count at the earlier plies
    int other_hand_now;                  // the opponent's pawns now (then 0)
    int32_t expected;
  };
  const Case cases[] = {
      {"two earlier occurrences", BLACK, 4, {0, 2}, 0, 0, 0, -REPETITION_VALUE},
      {"one earlier occurrence", BLACK, 4, {2}, 0, 0, 0, GOES_ON},
      {"odd distances are not compared", BLACK, 4, {1, 3}, 0, 0, 0, GOES_ON},
      {"one more pawn in hand", BLACK, 2, {0}, 1, 0, 0, REPETITION_VALUE},
      {"one pawn fewer", BLACK, 2, {0}, 0, 1, 0, -REPETITION_VALUE},
      {"only the mover's hand counts", BLACK, 4, {0, 2}, 0, 0, 3, -REPETITION_VALUE},
      {"WHITE with one more lance", WHITE, 2, {0}, 2, 1, 0, REPETITION_VALUE},
      {"WHITE with one lance fewer", WHITE, 4, {2}, 1, 2, 0, -REPETITION_VALUE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Position now;
    set_start_position(now);
    Position then = now;
    const int mover_slot = c.side == BLACK ? 0 : 7 + 1;  // BLACK FU, WHITE KY
    const int other_slot = c.side == BLACK ? 7 : 0;
    now.hands[mover_slot] = static_cast<int8_t>(c.hand_now);
    now.hands[other_slot] = static_cast<int8_t>(c.other_hand_now);
    then.hands[mover_slot] = static_cast<int8_t>(c.hand_then);
    thread.position = now;  // hand keys play no part: only board keys are compared
    for (int p = 0; p < c.ply; ++p) {
      thread.key_history[p] = now.board_key ^ 0x5555;
      thread.plies[p].position = then;
    }
    for (int p : c.earlier) thread.key_history[p] = now.board_key;
    // A window entirely below the worst score of the ply ends a node that goes on.
    const int32_t lo = c.ply - MATED_BASE;
    const int32_t v = search(thread, c.side, lo - 1000, lo, 8, c.ply, 0);
    EXPECT_EQ(v, c.expected == GOES_ON ? lo : c.expected);
    if (c.expected == GOES_ON) {
      EXPECT_EQ(thread.key_history[c.ply], now.board_key);
      EXPECT_EQ(thread.plies[c.ply].current_move.from, MOVE_NONE);
    }
  }
}

TEST_F(SearchTest, MateDistanceBoundsAndLostKing) {
  set_root("lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1");
  for (int ply = 0; ply < 4; ++ply) thread.key_history[ply] = 0;
  // Mated at best: beta at or below ply - 888890 returns that bound.
  EXPECT_EQ(search(thread, BLACK, -900000, 3 - MATED_BASE, 8, 3, 0), 3 - MATED_BASE);
  // Mating at best: alpha at or above 888889 - ply returns that bound.
  EXPECT_EQ(search(thread, BLACK, MATE_CEILING - 3, INFINITE_SCORE, 8, 3, 0), MATE_CEILING - 3);
  // A side without its king has lost it, before anything else but the clock.
  thread.position.board[thread.position.king_square[WHITE]] = EMPTY;
  EXPECT_EQ(search(thread, WHITE, -100, 100, 8, 3, 0), KING_LOST_SCORE);
  search_control.start_tick = static_cast<int32_t>(tick_count() - 1000);
  search_control.time_limit_ms = 0;
  EXPECT_EQ(search(thread, WHITE, -100, 100, 8, 3, 0), ABORT_SCORE);
  EXPECT_EQ(search_control.stop, 1);
}

TEST_F(SearchTest, QuiescenceAnswersChecksWithEvasionsForFourPlies) {
  // WHITE is mated after G*1b: no evasion exists.
  const int side = set_root("8k/9/8P/9/9/9/9/9/K8 b G 1");
  const Move gold_drop = usi_move("G*1b", side, root_position);
  const Position before = root_position;
  make_move(side, thread.position, gold_drop);
  const int32_t stand = -thread.position.material;  // zero weights: material only
  for (int ply : {1, 33}) {
    prepare_ply(ply, before, gold_drop);
    thread.plies[ply].in_check = 1;
    thread.plies[ply].moves[0] = Move{};
    const int32_t nodes = thread.node_count;
    // From ply 33 on the node only evaluates (and counts itself).
    EXPECT_EQ(qsearch(thread, WHITE, -100000, 100000, ply, 0), ply > 32 ? stand : QSEARCH_MATED_SCORE);
    EXPECT_EQ(thread.node_count, nodes + 1);
    if (ply > 32) {
      EXPECT_EQ(thread.plies[ply].moves[0].from, MOVE_NONE);
    }
  }
  // From the fifth quiescence ply a check is met by standing pat.
  prepare_ply(1, before, gold_drop);
  EXPECT_EQ(qsearch(thread, WHITE, -100000, 100000, 1, 4), stand);
  // The main search treats every node from SEARCH_HORIZON_PLY on as a horizon
  // node, in check or not, so the per-ply arrays are never overrun.
  EXPECT_EQ(search(thread, WHITE, -100000, 100000, 8, 1, 0), NO_MOVE_SCORE);
  prepare_ply(SEARCH_HORIZON_PLY, before, gold_drop);
  thread.plies[SEARCH_HORIZON_PLY].in_check = 1;
  EXPECT_EQ(search(thread, WHITE, -100000, 100000, 8, SEARCH_HORIZON_PLY, 0), stand);
  EXPECT_EQ(thread.plies[SEARCH_HORIZON_PLY].moves[0].from, MOVE_NONE);
}
// A middle-game position of a recorded game, for searches of some size.
int set_game_root(size_t game, size_t ply) {
  const std::vector<std::vector<std::string>> games = perft_games();
  const std::vector<GamePosition> line = replay_game(games.at(game));
  const GamePosition& g = line.at(std::min(ply, line.size() - 1));
  root_position = g.position;
  game_ply = g.ply;
  return g.side;
}

TEST_F(SearchTest, AbortLeavesTheRootPositionByteForByte) {
  use_random_test_weights();
  const int side = set_game_root(3, 40);
  Position before;
  std::memcpy(&before, &root_position, sizeof before);
  // At once: no iteration completes and no root move is reported.
  thread.node_count = 0;
  search_control.stop = 0;
  search_control.time_limit_ms = 0;
  search_control.start_tick = static_cast<int32_t>(tick_count() - 1000);
  EXPECT_EQ(root_search(side, 40), -INFINITE_SCORE);
  EXPECT_EQ(thread.pv_table[0][0].from, MOVE_NONE);
  EXPECT_EQ(std::memcmp(&before, &thread.position, sizeof before), 0);
  // In the middle of a deep iteration.
  for (int32_t limit : {5, 40, 150}) {
    reset_tables();
    search_control.stop = 0;
    search_control.time_limit_ms = limit;
    search_control.start_tick = static_cast<int32_t>(tick_count());
    root_search(side, 4 * 20);
    EXPECT_EQ(search_control.stop, 1) << limit;
    EXPECT_EQ(std::memcmp(&before, &thread.position, sizeof before), 0) << limit;
    if (is_move(thread.pv_table[0][0])) {
      EXPECT_TRUE(is_legal_move(side, root_position, thread.pv_table[0][0])) << limit;
    }
  }
}

TEST_F(SearchTest, SameSearchFromTheSameStateRepeatsExactly) {
  use_random_test_weights();
  for (size_t game : {0, 5}) {
    const int side = set_game_root(game, 50);
    const Position start = root_position;
    int32_t nodes[2], scores[2];
    Move best[2];
    for (int run = 0; run < 2; ++run) {
      reset_tables();
      clear_eval_cache(thread.eval_cache);
      root_position = start;
      scores[run] = run_root_search(side, 20);
      nodes[run] = thread.node_count;
      best[run] = thread.pv_table[0][0];
    }
    EXPECT_GT(nodes[0], 100);
    EXPECT_EQ(nodes[0], nodes[1]);
    EXPECT_EQ(scores[0], scores[1]);
    EXPECT_TRUE(same_move(best[0], best[1]));
  }
}

TEST_F(SearchTest, StableShareStopsOnlyAboveEightyPercent) {
  const Move a = board_move(56, 47), b = board_move(20, 29);
  const struct {
    int hits_a, hits_b;
    bool stable;
  } cases[] = {{4, 1, false}, {5, 1, true}, {1, 0, true}, {0, 0, false}, {8, 2, false}, {9, 2, true}};
  for (const auto& c : cases) {
    clear_root_candidates();
    for (int i = 0; i < c.hits_a; ++i) record_root_candidate(a);
    for (int i = 0; i < c.hits_b; ++i) record_root_candidate(b);
    EXPECT_EQ(best_move_is_stable(a), c.stable) << c.hits_a << " of " << c.hits_a + c.hits_b;
  }
  clear_root_candidates();
  record_root_candidate(a);
  EXPECT_FALSE(best_move_is_stable(b));  // a move never counted has no share
}

TEST_F(SearchTest, IterationsRunFromThreePliesToTheLimitOrToAStableMove) {
  const int side = set_root("8k/9/8P/9/9/9/9/9/K8 b G 1");  // the same mate at every depth
  const struct {
    int32_t max_depth;
    int32_t last_iteration;
    bool counted;  // root-move statistics gathered
  } cases[] = {
      {8, -1, false},   // below 3 plies: no iteration at all
      {16, 4, false},   // statistics start at 5 plies
      {23, 5, true},
      {48, 10, true},   // the mate is the only best move: stop at 10 plies
      {64, 16, true},   // no stability stop from a limit of 64 on
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.max_depth);
    reset_tables();
    iteration_depth = -1;
    const int32_t score = run_root_search(side, c.max_depth);
    EXPECT_EQ(iteration_depth, c.last_iteration);
    EXPECT_EQ(root_candidate_count > 0, c.counted);
    if (c.last_iteration < 0) {
      EXPECT_EQ(score, -INFINITE_SCORE);
      EXPECT_EQ(thread.pv_table[0][0].from, MOVE_NONE);
    } else {
      EXPECT_EQ(score, -NO_MOVE_SCORE);
    }
  }
}

TEST_F(SearchTest, LinesAreEmptiedByTheFirstSearchAndShiftedByLaterOnes) {
  set_root("lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1");
  const auto fill = [] {
    for (int row = 0; row < MAX_PLY; ++row)
      for (int slot = 0; slot < PV_ROW_SLOTS; ++slot) thread.pv_table[row][slot] = board_move(row, slot);
  };
  fill();
  run_root_search(BLACK, 0);  // no iteration: only the preparation runs
  EXPECT_EQ(thread.pv_table[1][0].from, MOVE_NONE);
  EXPECT_EQ(thread.pv_table[15][15].from, MOVE_NONE);
  EXPECT_TRUE(same_move(thread.pv_table[15][16], board_move(15, 16)));
  EXPECT_TRUE(same_move(thread.pv_table[16][0], board_move(16, 0)));
  fill();
  run_root_search(BLACK, 0);
  EXPECT_TRUE(same_move(thread.pv_table[1][0], board_move(1, 2)));
  EXPECT_TRUE(same_move(thread.pv_table[15][15], board_move(15, 17)));
  EXPECT_TRUE(same_move(thread.pv_table[15][16], board_move(15, 16)));
  EXPECT_TRUE(same_move(thread.pv_table[16][0], board_move(16, 0)));
  EXPECT_EQ(thread.pv_table[0][0].from, MOVE_NONE);  // no move found
}
TEST_F(SearchTest, RootReportsPrintTheLineAndCountFromFivePlies) {
  set_root("lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1");
  // A line of 18 moves: the report shows its first 16 in CSA text.
  Move line[18];
  for (int j = 0; j < 18; ++j) {
    line[j] = board_move(56 + j % 9, 47 + j % 9);
    line[j].piece = FU;
    thread.pv_table[0][j] = line[j];
  }
  thread.pv_table[0][18].from = MOVE_NONE;
  clear_root_candidates();
  info_output = 1;
  iteration_depth = 4;
  thread.node_count = 77;
  ::testing::internal::CaptureStdout();
  report_root_move(thread, line[0], 35);
  std::fflush(stdout);
  const std::string out = ::testing::internal::GetCapturedStdout();
  std::string expected = "info depth 4 score cp 35 nodes 77 info string ";
  for (int j = 0; j < 16; ++j) expected += std::string(move_to_csa(line[j])) + "-";
  EXPECT_EQ(out, expected + "\n");
  EXPECT_EQ(root_score, 35);
  EXPECT_TRUE(same_move(root_best_move, line[0]));
  EXPECT_EQ(root_candidate_count, 0);  // not below 5 plies
  info_output = 0;
  iteration_depth = 5;
  ::testing::internal::CaptureStdout();
  report_root_move(thread, line[0], 40);
  report_root_move(thread, line[0], 41);
  std::fflush(stdout);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(root_score, 41);
  EXPECT_EQ(root_candidate_count, 1);
  EXPECT_EQ(root_candidate_hits[0], 2);
}

TEST_F(SearchTest, RootSearchPrintsItsResultAndLogsItEvenWhenSilent) {
  // The log path buffer is short: log into the working directory, moved to scratch.
  TempDir dir;
  const std::filesystem::path previous_directory = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  std::snprintf(game_log_path, sizeof game_log_path, "g.log");
  const int side = set_root("8k/9/8P/9/9/9/9/9/K8 b G 1");
  game_ply = 12;
  info_output = 1;
  ::testing::internal::CaptureStdout();
  const int32_t score = run_root_search(side, 12);
  std::fflush(stdout);
  const std::string out = ::testing::internal::GetCapturedStdout();
  const std::string line = std::string(move_to_usi(thread.pv_table[0][0])) + " ";
  const std::string final_info = "info depth 3 score cp " + std::to_string(score) + " nodes " +
                                 std::to_string(thread.node_count) + " pv " + line + "\n";
  EXPECT_NE(out.find(final_info + "time="), std::string::npos) << out;
  EXPECT_NE(out.find("  shash_hit="), std::string::npos) << out;
  info_output = 0;
  ::testing::internal::CaptureStdout();
  run_root_search(side, 8);  // no iteration, nothing printed, still logged
  std::fflush(stdout);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
  game_log_path[0] = '\0';
  std::filesystem::current_path(previous_directory);

  std::ifstream in(dir.file("g.log"));
  std::string first, second;
  std::getline(in, first);
  std::getline(in, second);
  EXPECT_EQ(first, "12:" + std::to_string(score) + ":" + line);
  // After a search without iterations the line is read from the emptied row.
  EXPECT_EQ(second, "12:-99999999:");
}
}  // namespace
