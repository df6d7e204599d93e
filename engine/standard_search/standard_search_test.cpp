// The standard mode's search: the game's rules (repetitions, perpetual check, the
// declaration, the move limit), exact mates on the fixture's mate positions, and the
// analysis lines.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "mate/check_moves.h"
#include "mate/evasion_moves.h"
#include "movegen/attacks.h"
#include "movegen/geometry.h"
#include "movegen/legal.h"
#include "position/make_move.h"
#include "position/material.h"
#include "position/move_text.h"
#include "position/sfen.h"
#include "search/clock.h"
#include "search/control.h"
#include "standard_search/game_rules.h"
#include "standard_search/search_pool.h"
#include "tests/support/test_positions.h"
#include "tests/support/test_weights.h"

namespace {
// A line of positions by their board key, hands and check flag; hands given as
// BLACK's pawn count, WHITE's pawn count.
LineEntry entry(uint64_t board, int black_pawns, int white_pawns, bool check) {
  LineEntry e{};
  e.board_key = board;
  e.hands[0] = static_cast<int8_t>(black_pawns);
  e.hands[7] = static_cast<int8_t>(white_pawns);
  e.in_check = check;
  return e;
}

TEST(GameRulesTest, RepetitionsAreClassifiedByHandsAndChecks) {
  struct Case {
    const char* name;
    std::vector<LineEntry> line;  // the last entry is the position tested, BLACK to move
    int reach;
    Repetition expected;
  };
  const Case cases[] = {
      {"no repeat", {entry(1, 0, 0, false), entry(2, 0, 0, false), entry(3, 0, 0, false), entry(4, 0, 0, false),
                     entry(5, 0, 0, false)}, 64, Repetition::NONE},
      {"quiet repeat is a draw", {entry(1, 0, 0, false), entry(2, 0, 0, false), entry(3, 0, 0, false),
                                  entry(4, 0, 0, false), entry(1, 0, 0, false)}, 64, Repetition::DRAW},
      // WHITE gave check with every move since (BLACK in check at 2 and 4): WHITE loses.
      {"perpetual check by the opponent", {entry(1, 0, 0, false), entry(2, 0, 0, false), entry(3, 0, 0, true),
                                           entry(4, 0, 0, false), entry(1, 0, 0, true)}, 64, Repetition::WIN},
      // BLACK's own moves all checked (WHITE in check at 1 and 3).
      {"perpetual check by the side to move", {entry(1, 0, 0, false), entry(2, 0, 0, true), entry(3, 0, 0, false),
                                               entry(4, 0, 0, true), entry(1, 0, 0, false)}, 64, Repetition::LOSS},
      // One quiet move of WHITE in between: no perpetual check, a plain draw.
      {"checks broken by a quiet move", {entry(1, 0, 0, false), entry(2, 0, 0, false), entry(3, 0, 0, false),
                                         entry(4, 0, 0, false), entry(1, 0, 0, true)}, 64, Repetition::DRAW},
      {"same board, more in hand", {entry(1, 0, 1, false), entry(2, 0, 0, false), entry(3, 0, 0, false),
                                    entry(4, 0, 0, false), entry(1, 1, 0, false)}, 64, Repetition::SUPERIOR},
      {"same board, less in hand", {entry(1, 1, 0, false), entry(2, 0, 0, false), entry(3, 0, 0, false),
                                    entry(4, 0, 0, false), entry(1, 0, 1, false)}, 64, Repetition::INFERIOR},
      // Positions an odd number of plies back have the other side to move.
      {"other side to move", {entry(9, 0, 0, false), entry(1, 0, 0, false), entry(2, 0, 0, false),
                              entry(3, 0, 0, false), entry(4, 0, 0, false), entry(1, 0, 0, false)}, 64,
       Repetition::DRAW},
      {"beyond the reach", {entry(1, 0, 0, false), entry(2, 0, 0, false), entry(3, 0, 0, false),
                            entry(4, 0, 0, false), entry(1, 0, 0, false)}, 3, Repetition::NONE},
  };
  for (const Case& c : cases) {
    const int at = static_cast<int>(c.line.size()) - 1;
    EXPECT_EQ(find_repetition(c.line.data(), at, BLACK, c.reach), c.expected) << c.name;
  }
}

Position from_sfen(const char* sfen, int* side) {
  Position p;
  std::string error;
  EXPECT_TRUE(parse_sfen(sfen, p, side, &error)) << sfen << ": " << error;
  p.material = compute_material(p);
  return p;
}

TEST(GameRulesTest, DeclarationNeedsTheCampTenPiecesAndThePoints) {
  use_zero_test_weights();
  init_geometry();
  struct Case {
    const char* name;
    const char* sfen;
    int points;  // -1: no declaration at all
    bool rule27, rule24;
  };
  const Case cases[] = {
      // BLACK's king on 5b with ten pieces in WHITE's camp (two rooks, eight golds and
      // silvers: 2x5 + 8 = 18) and 2 bishops and 6 pawns in hand (10 + 6): 34 points.
      {"black wins on both rules", "2GGKGG2/1SS3SS1/1R5R1/9/9/9/9/9/4k4 b 2B6P 1", 34, true, true},
      // The same with 2 pawns fewer in hand: 30 points, enough for 27 but not for 24's 31.
      {"black: 27-point rule only", "2GGKGG2/1SS3SS1/1R5R1/9/9/9/9/9/4k4 b 2B2P 1", 30, true, false},
      // BLACK needs 28: 27 points are not enough, for WHITE they are.
      {"black short of 28", "2GGKGG2/1SS3SS1/1R5R1/9/9/9/9/9/4k4 b B4P 1", 27, false, false},
      {"white wins with 27", "4K4/9/9/9/9/9/1r5r1/1ss3ss1/2ggkgg2 w b4p 1", 27, true, false},
      // Nine pieces in the camp: no declaration whatever the points.
      {"nine pieces", "2G1KGG2/1SS3SS1/1R5R1/9/9/9/9/9/4k4 b 2B6PG 1", -1, false, false},
      {"king outside the camp", "2GG1GG2/1SS3SS1/1R5R1/4K4/9/9/9/9/4k4 b 2B6P 1", -1, false, false},
  };
  for (const Case& c : cases) {
    int side = BLACK;
    const Position p = from_sfen(c.sfen, &side);
    EXPECT_EQ(declaration_points(side, p), c.points) << c.name;
    EXPECT_EQ(can_declare(side, p, false, EnteringKingRule::POINTS_27), c.rule27) << c.name;
    EXPECT_EQ(can_declare(side, p, false, EnteringKingRule::POINTS_24), c.rule24) << c.name;
    EXPECT_FALSE(can_declare(side, p, false, EnteringKingRule::NONE)) << c.name;
    EXPECT_FALSE(can_declare(side, p, true, EnteringKingRule::POINTS_27)) << c.name << " in check";
  }
}

// Searches with zero weights, no time limit and the options given.
class StandardSearchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    use_zero_test_weights();
    init_geometry();
    search_options = SearchOptions{};
    search_control.stop = 0;
    search_control.time_limit_ms = INT32_MAX;
    search_control.iteration_time_limit_ms = INT32_MAX;
    search_control.node_limit = 0;
    search_control.start_tick = static_cast<int32_t>(tick_count());
    search_pool.new_game();
  }
  void TearDown() override { search_options = SearchOptions{}; }

  static SearchJob job_for(const Position& p, int side, int depth) {
    SearchJob job;
    job.root = p;
    job.root.material = compute_material(p);
    job.side = side;
    job.game_ply = 40;
    job.max_depth = depth;
    job.multi_pv = search_options.multi_pv;
    Move list[MAX_MOVES];
    const int n = generate_legal_moves(side, p, list);
    job.root_moves.assign(list, list + n);
    return job;
  }
  static SearchOutcome quiet_search(const SearchJob& job) {
    testing::internal::CaptureStdout();
    const SearchOutcome out = search_pool.search(job);
    testing::internal::GetCapturedStdout();
    return out;
  }
};

// True when `attacker`, to move in `p`, mates within `plies` plies whatever the
// defender answers: every check tried, every answer to it.
bool mates_within(const Position& p, int attacker, int plies) {
  if (plies < 1) return false;
  Position work = p;
  std::vector<Move> checks(MATE_MOVES_CAPACITY);
  const int n = generate_checks(attacker, work, checks.data());
  std::vector<Move> answers(MATE_MOVES_CAPACITY);
  for (int i = 0; i < n; ++i) {
    Position after = p;
    make_move(attacker, after, checks[i]);
    const int k = generate_mate_evasions(1 - attacker, after, answers.data());
    bool all_mated = true;
    for (int j = 0; j < k && all_mated; ++j) {
      Position next = after;
      make_move(1 - attacker, next, answers[j]);
      all_mated = mates_within(next, attacker, plies - 2);
    }
    if (all_mated) return true;
  }
  return false;
}

// The fixture's mates of up to 7 plies: a mate the search reports is one (the side to
// move mates within the distance reported whatever the answers) and is never shorter
// than the shortest (as an exhaustive look at checks and answers finds it); a mate in
// one is always found and played.
TEST_F(StandardSearchTest, ReportedMatesAreRealAndNeverTooShortSlow) {
  std::ifstream in(std::string(MURAVO_SOURCE_DIR) + "/data/mate_bench.txt");
  ASSERT_TRUE(in.good());
  int reported = 0, in_one = 0;
  std::string row;
  while (std::getline(in, row)) {
    if (row.empty() || row[0] == '#') continue;
    const std::string label = row.substr(row.find('#') + 2);
    if (!label.starts_with("mate ")) continue;
    const int known = std::atoi(label.c_str() + 5);
    if (known > 7) continue;
    std::istringstream words(row.substr(0, row.find('#')));
    std::vector<std::string> moves;
    for (std::string w; words >> w;)
      if (w != "startpos" && w != "moves") moves.push_back(w);
    int side = BLACK;
    const Position p = position_after_usi(moves, &side);
    int shortest = 1;
    while (shortest < known && !mates_within(p, side, shortest)) shortest += 2;
    const SearchOutcome out = quiet_search(job_for(p, side, known + 4));
    ASSERT_TRUE(is_move(out.best)) << row;
    if (shortest == 1) {
      EXPECT_EQ(out.score, mate_in(1)) << row;
      Position after = p;
      make_move(side, after, out.best);
      Move replies[MAX_MOVES];
      EXPECT_NE(find_attacker(1 - side, after, after.king_square[1 - side]), -1) << row;
      EXPECT_EQ(generate_legal_moves(1 - side, after, replies), 0) << row << " " << move_to_usi(out.best);
      ++in_one;
    }
    if (!is_mate_value(out.score)) continue;
    ++reported;
    const int distance = VALUE_MATE - out.score;
    EXPECT_GE(distance, shortest) << row;
    if (distance <= 7) {
      EXPECT_TRUE(mates_within(p, side, distance)) << row << " mate " << distance;
    }
  }
  EXPECT_GT(reported, 30);
  EXPECT_GT(in_one, 10);
}

// Fixture mates whose shortest form gives up a piece with a check, where a mate two
// plies longer gives up nothing and is found first. Searched under a clock, so that the
// time manager decides when a mate is enough (it took the longer one). The clock is
// only a bound: the search ends by itself well within it.
TEST_F(StandardSearchTest, TheShortestMateIsReportedThroughASacrifice) {
  struct Case {
    const char* name;
    const char* sfen;
    int shortest;
  };
  const Case cases[] = {
      // WHITE: B*4g 3h2h S*3i 2h3i G*3h, the silver taken by the king.
      {"silver given up", "ln7/2skg4/pp1p1r2p/1bp3lp1/2P3sn1/4p4/PPG1P1PPP/6K2/LNS1G2NL w PRg3psb 84", 5},
      // WHITE: N*6g 5h6g G*4i 5i5h B*6i, the knight given up first.
      {"knight given up", "6rn1/+N2R1ggkl/4p1sp1/5ppl1/2P4L1/+p2g1PP1P/4P1NPb/2+pPSS3/4K1+p2 w L4Pgnsb 140", 5},
  };
  for (const Case& c : cases) {
    int side = BLACK;
    const Position p = from_sfen(c.sfen, &side);
    search_pool.new_game();
    search_control.start_tick = static_cast<int32_t>(tick_count());
    search_control.time_limit_ms = 600000;
    search_control.iteration_time_limit_ms = 600000;
    const SearchOutcome out = quiet_search(job_for(p, side, MAX_SEARCH_PLY - 8));
    EXPECT_EQ(out.score, mate_in(c.shortest)) << c.name << ": " << move_to_usi(out.best);
  }
}

TEST_F(StandardSearchTest, MultiPvGivesDistinctLinesBestFirst) {
  search_options.multi_pv = 4;
  int side = BLACK;
  const Position p = from_sfen("4k4/9/2r1b1g2/9/3P1P1P1/9/9/9/4K4 b N 1", &side);
  const SearchJob job = job_for(p, side, 5);
  const SearchOutcome out = quiet_search(job);
  const std::vector<RootMove>& lines = search_pool.lines();
  ASSERT_GE(lines.size(), 4u);
  for (int k = 0; k < 4; ++k) {
    EXPECT_GT(lines[k].score, -VALUE_INFINITE) << k;
    if (k > 0) {
      EXPECT_LE(lines[k].score, lines[k - 1].score) << k;
    }
    for (int j = 0; j < k; ++j) EXPECT_FALSE(same_move(lines[j].move, lines[k].move)) << j << " " << k;
  }
  EXPECT_TRUE(same_move(out.best, lines[0].move));
  EXPECT_GE(lines[0].score, lines[1].score);
}

// A repetition is a draw: the side that is behind seeks it, the side ahead avoids it.
TEST_F(StandardSearchTest, TheSideBehindSeeksARepetitionAndTheSideAheadAvoidsIt) {
  // WHITE is a rook and a bishop behind; after the kings' moves below, WHITE's 4a5a
  // brings back the first position.
  const char* base = "4k4/9/9/9/9/9/9/9/4K4 b RB 1";
  int side = BLACK;
  const Position start = from_sfen(base, &side);
  // The kings shuffle: 5i4i (BLACK), 5a4a (WHITE), 4i5i (BLACK).
  std::vector<Position> positions{start};
  Position p = start;
  const char* shuffle[] = {"5i4i", "5a4a", "4i5i"};
  int mover = BLACK;
  for (const char* text : shuffle) {
    Move m;
    ASSERT_TRUE(decode_usi_move(text, mover, p, &m));
    make_move(mover, p, m);
    positions.push_back(p);
    mover = 1 - mover;
  }
  // WHITE to move; 4a5a repeats the start position.
  SearchJob job = job_for(p, WHITE, 4);
  for (size_t i = 0; i + 1 < positions.size(); ++i) {
    LineEntry e{};
    e.board_key = positions[i].board_key;
    std::memcpy(e.hands, positions[i].hands, 14);
    job.history.push_back(e);
  }
  SearchOutcome out = quiet_search(job);
  EXPECT_EQ(std::string(move_to_usi(out.best)), "4a5a");
  EXPECT_EQ(out.score, 0);
  // After 4a5a BLACK, ahead, must not play 5i4i again.
  search_pool.new_game();
  positions.push_back(p);
  Move back;
  ASSERT_TRUE(decode_usi_move("4a5a", WHITE, p, &back));
  make_move(WHITE, p, back);  // the start position again, BLACK to move
  SearchJob ahead = job_for(p, BLACK, 4);
  for (const Position& q : positions) {
    LineEntry e{};
    e.board_key = q.board_key;
    std::memcpy(e.hands, q.hands, 14);
    ahead.history.push_back(e);
  }
  out = quiet_search(ahead);
  EXPECT_NE(std::string(move_to_usi(out.best)), "5i4i");
  EXPECT_GT(out.score, 0);
}

// Two threads on one table: the move played is legal and the nodes of both count.
TEST_F(StandardSearchTest, TwoThreadsShareTheTable) {
  search_options.threads = 2;
  const Position p = position_after_usi({"7g7f", "3c3d", "2g2f", "4c4d"});
  const SearchJob job = job_for(p, BLACK, 9);
  search_control.node_limit = 200000;
  const SearchOutcome out = quiet_search(job);
  search_control.node_limit = 0;
  ASSERT_TRUE(is_move(out.best));
  EXPECT_TRUE(is_legal_move(BLACK, p, out.best));
  EXPECT_GE(out.depth, 1);
}

TEST_F(StandardSearchTest, TheMoveLimitDrawsEveryLine) {
  int side = BLACK;
  const Position p = from_sfen("4k4/9/9/9/9/9/9/9/4K4 b RB 1", &side);
  SearchJob job = job_for(p, BLACK, 4);
  EXPECT_GT(quiet_search(job).score, 0);
  search_options.max_moves_to_draw = job.game_ply + 1;
  EXPECT_EQ(quiet_search(job).score, 0);
}
}  // namespace
