// A GUI as ShogiHome, Shogidokoro or a match server drive the engine in the
// standard USI mode: the handshake within their waits, games under a real clock
// (sudden death, byoyomi, Fischer) with a referee for every move, GUI pondering,
// analysis, "gameover" and "isready" during a search, a new game without
// "gameover" and a handicap start by SFEN. Every output line must be USI.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "mate/line_check.h"
#include "movegen/geometry.h"
#include "movegen/legal.h"
#include "position/make_move.h"
#include "position/move_text.h"
#include "position/sfen.h"
#include "position/start_position.h"
#include "tests/support/engine_process.h"
#include "tests/support/test_keys.h"
#include "tests/support/test_positions.h"
#include "tests/support/usi_lines.h"

namespace {
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Sanitizer builds run many times slower: the clock is not theirs to keep, so
// there the simulator checks everything else.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool TIMED = false;
#else
constexpr bool TIMED = true;
#endif

// A move this much longer than twice what the clock allows shows an engine that
// does not keep the clock, however busy the machine.
constexpr int64_t CLOCK_IGNORED_MS = 2000;

// GUIs wait about 10 s for "usiok" and "readyok". Loading the weights takes that
// long only on a machine short of memory, so the time is printed, and only a
// missing answer fails.
constexpr milliseconds HANDSHAKE_WAIT = EngineProcess::WAIT;

// The engine's safety margin in these games: room for a busy machine between
// the engine's stop and the simulator's reading of its answer.
constexpr const char* SETTINGS = "Tester\nUSI 300\n";

// One clock: `main_ms` each, then `byoyomi_ms` per move, or `increment_ms` after each.
struct TimeControl {
  int64_t main_ms;
  int64_t byoyomi_ms;
  int64_t increment_ms;
};

// The GUI: drives one engine process, keeps both clocks, referees every move
// and collects what went wrong.
class GuiSimulator {
 public:
  explicit GuiSimulator(const std::string& settings = SETTINGS)
      : dir_({.settings = settings}), engine_(dir_.path()) {}

  EngineProcess& engine() { return engine_; }
  const std::vector<std::string>& faults() const { return faults_; }
  int time_losses() const { return time_losses_; }

  // "usi", the options, "isready": each answer within the GUIs' wait.
  void handshake(bool ponder) {
    const Clock::time_point start = Clock::now();
    engine_.send("usi");
    expect_line("usiok", HANDSHAKE_WAIT);
    engine_.send("setoption name USI_Hash value 16");
    engine_.send(std::string("setoption name USI_Ponder value ") + (ponder ? "true" : "false"));
    engine_.send("isready");
    expect_line("readyok", HANDSHAKE_WAIT);
    std::printf("usi to readyok: %lld ms\n",
                static_cast<long long>(std::chrono::duration_cast<milliseconds>(Clock::now() - start).count()));
    ponder_ = ponder;
  }

  // Reads lines until one begins with `prefix`; every line must be USI.
  std::optional<std::string> expect_line(const std::string& prefix, milliseconds wait = EngineProcess::WAIT) {
    const Clock::time_point deadline = Clock::now() + wait;
    while (true) {
      const auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now());
      std::optional<std::string> line = engine_.read_line(left.count() > 0 ? left : milliseconds(0));
      if (!line) {
        faults_.push_back("no '" + prefix + "' within " + std::to_string(wait.count()) + " ms");
        return std::nullopt;
      }
      if (!is_usi_line(*line)) faults_.push_back("not USI: " + *line);
      if (line->rfind(prefix, 0) == 0) return line;
    }
  }

  // Lines the engine wrote without being asked (after its answer): faults.
  void expect_silence() {
    while (std::optional<std::string> line = engine_.read_line(milliseconds(0)))
      faults_.push_back("unasked: " + *line);
  }

  // Plays a game of at most `plies` plies from `sfen` ("" for the start
  // position); the engine plays `engine_side`, the GUI's own player random legal
  // moves (the pondered move on every other chance, when there is one).
  void play_game(const TimeControl& tc, int engine_side, int plies, const std::string& sfen = "") {
    engine_.send("usinewgame");
    Position p;
    int side = BLACK;
    if (sfen.empty()) set_start_position(p);
    else ASSERT_TRUE(parse_sfen(sfen, p, &side, nullptr)) << sfen;
    const std::string position = sfen.empty() ? "position startpos" : "position sfen " + sfen;
    std::vector<std::string> moves;
    int64_t left[2] = {tc.main_ms, tc.main_ms};
    std::string pondered;  // the move the engine ponders on, "" when it does not
    bool asked = false;     // "go" or "ponderhit" sent for the engine's next move
    for (int ply = 0; ply < plies; ++ply) {
      if (side != engine_side) {
        const std::string move = own_move(p, side, pondered, ply);
        if (move.empty()) return;  // mated
        if (!pondered.empty() && move == pondered) {
          engine_.send("ponderhit");
          asked = true;
        } else if (!pondered.empty()) {
          engine_.send("stop");
          expect_line("bestmove");  // the answer to a missed ponder counts for nothing
        }
        play(p, side, move, &moves);
        pondered.clear();
        continue;
      }
      if (!asked) {
        expect_silence();
        engine_.send(line_of(position, moves));
        engine_.send(go_command(tc, left, ""));
      }
      asked = false;
      // The engine's move: its clock runs from "go" or "ponderhit".
      const Clock::time_point start = Clock::now();
      std::optional<std::string> answer = expect_line("bestmove");
      ASSERT_TRUE(answer);
      const int64_t used = std::chrono::duration_cast<milliseconds>(Clock::now() - start).count();
      const int64_t allowed = left[side] + tc.byoyomi_ms;
      longest_share_ = std::max(longest_share_, static_cast<double>(used) / static_cast<double>(allowed));
      // A busy machine can delay the answer past the clock by a little (counted
      // and printed); an engine that ignores the clock takes far longer.
      if (used > allowed) ++time_losses_;
      if (TIMED && used > 2 * allowed + CLOCK_IGNORED_MS)
        faults_.push_back("clock ignored: " + std::to_string(used) + " ms of " + std::to_string(allowed));
      left[side] = std::max<int64_t>(left[side] - used, 0) + tc.increment_ms;
      const std::vector<std::string> w = words_of(*answer);
      if (w[1] == "resign" || w[1] == "win") return;
      if (!legal(p, side, w[1])) {
        faults_.push_back("illegal move " + w[1] + " after " + line_of(position, moves));
        return;
      }
      play(p, side, w[1], &moves);
      if (ponder_ && w.size() == 4 && legal(p, side, w[3])) {
        pondered = w[3];
        std::vector<std::string> predicted = moves;
        predicted.push_back(pondered);
        engine_.send(line_of(position, predicted));
        engine_.send(go_command(tc, left, "ponder "));
      }
    }
    if (!pondered.empty()) {
      engine_.send("stop");
      expect_line("bestmove");
    }
    engine_.send("gameover draw");
  }

  double longest_share() const { return longest_share_; }

 private:
  static std::string line_of(const std::string& position, const std::vector<std::string>& moves) {
    std::string line = position;
    if (!moves.empty()) line += " moves";
    for (const std::string& m : moves) line += " " + m;
    return line;
  }

  static std::string go_command(const TimeControl& tc, const int64_t left[2], const std::string& ponder) {
    std::string go = "go " + ponder + "btime " + std::to_string(left[BLACK]) + " wtime " + std::to_string(left[WHITE]);
    if (tc.increment_ms > 0)
      go += " binc " + std::to_string(tc.increment_ms) + " winc " + std::to_string(tc.increment_ms);
    else
      go += " byoyomi " + std::to_string(tc.byoyomi_ms);
    return go;
  }

  static bool legal(const Position& p, int side, const std::string& text) {
    Move m;
    return decode_usi_move(text, side, p, &m) && is_legal_by_rules(side, p, m);
  }

  static void play(Position& p, int& side, const std::string& text, std::vector<std::string>* moves) {
    Move m;
    decode_usi_move(text, side, p, &m);
    make_move(side, p, m);
    side = 1 - side;
    moves->push_back(text);
  }

  // The GUI's own player: the pondered move on every other ply it is legal,
  // else a random legal move; "" when there is none.
  std::string own_move(const Position& p, int side, const std::string& pondered, int ply) {
    if (!pondered.empty() && ply % 4 < 2 && legal(p, side, pondered)) return pondered;
    static Move list[MAX_MOVES];
    const int n = generate_legal_moves(side, p, list);
    if (n == 0) return "";
    return move_to_usi(list[std::uniform_int_distribution<int>(0, n - 1)(random_)]);
  }

  EngineDirectory dir_;
  EngineProcess engine_;
  std::vector<std::string> faults_;
  int time_losses_ = 0;
  double longest_share_ = 0;
  bool ponder_ = false;
  std::mt19937 random_{12345};
};

class UsiGuiSimulator : public ::testing::Test {
 protected:
  void SetUp() override {
    use_default_test_keys();
    init_geometry();
  }

  static void expect_clean(GuiSimulator& gui) {
    EXPECT_TRUE(gui.faults().empty()) << ::testing::PrintToString(gui.faults());
    gui.engine().send("quit");
    EXPECT_EQ(gui.engine().wait_exit(), std::optional<int>(0));
    EXPECT_FALSE(has_sanitizer_report(gui.engine().error_text())) << gui.engine().error_text();
  }
};

// Short games under the three kinds of clock, the engine on both sides, with
// and without GUI pondering: the clock kept, no illegal move, nothing but USI.
// (Time losses are counted and printed; scripts/play_clock.py measures them.)
TEST_F(UsiGuiSimulator, GamesUnderTheClock) {
  struct Case {
    const char* name;
    TimeControl tc;
    int engine_side;
    bool ponder;
  };
  const Case cases[] = {
      {"sudden death 10 s", {10000, 0, 0}, BLACK, false},
      {"byoyomi 0 + 1 s", {0, 1000, 0}, WHITE, false},
      {"Fischer 2 s + 500 ms", {2000, 0, 500}, BLACK, true},
      {"byoyomi 1 s + 1 s", {1000, 1000, 0}, WHITE, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GuiSimulator gui;
    gui.handshake(c.ponder);
    gui.play_game(c.tc, c.engine_side, 12);
    std::printf("%s: longest move %.0f %% of the time allowed, %d over it\n", c.name, 100 * gui.longest_share(),
                gui.time_losses());
    expect_clean(gui);
  }
}

// A two-piece handicap by SFEN (WHITE moves first), and a new game without
// "gameover" while the engine searches.
TEST_F(UsiGuiSimulator, HandicapStartAndNewGameWithoutGameover) {
  GuiSimulator gui;
  gui.handshake(false);
  gui.play_game({0, 1000, 0}, WHITE, 8, "lnsgkgsnl/9/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 1");
  gui.engine().send("usinewgame");
  gui.engine().send("position startpos moves 7g7f");
  gui.engine().send("go infinite");
  gui.engine().send("usinewgame");  // the GUI lost its connection and starts again
  gui.engine().send("isready");
  gui.expect_line("readyok", HANDSHAKE_WAIT);
  gui.expect_silence();
  gui.play_game({0, 1000, 0}, BLACK, 6);
  expect_clean(gui);
}

// Analysis: "go infinite" answers only after "stop"; "isready" during it is
// answered and the search goes on; "gameover" during a search ends it without
// an answer.
TEST_F(UsiGuiSimulator, AnalysisIsreadyAndGameoverDuringASearch) {
  GuiSimulator gui;
  gui.handshake(false);
  EngineProcess& engine = gui.engine();
  engine.send("usinewgame");
  engine.send("position startpos moves 7g7f 3c3d");
  engine.send("go infinite");
  engine.send("isready");
  gui.expect_line("readyok", HANDSHAKE_WAIT);
  // Past any budget a clock would give: still no answer.
  std::vector<std::string> analysis;
  EXPECT_FALSE(engine.read_until("bestmove", &analysis, milliseconds(1500)));
  for (const std::string& l : analysis) EXPECT_TRUE(is_usi_line(l)) << l;
  engine.send("stop");
  std::optional<std::string> best = gui.expect_line("bestmove", HANDSHAKE_WAIT);
  ASSERT_TRUE(best);
  EXPECT_EQ(perft_check({"7g7f", "3c3d", words_of(*best)[1]}), 0) << *best;

  engine.send("position startpos moves 7g7f 3c3d");
  engine.send("go btime 600000 wtime 600000 byoyomi 60000");
  engine.send("gameover lose");
  engine.send("isready");
  std::vector<std::string> after;
  EXPECT_TRUE(engine.read_until("readyok", &after, HANDSHAKE_WAIT));
  for (const std::string& l : after) EXPECT_NE(l.rfind("bestmove", 0), 0u) << l;
  expect_clean(gui);
}

// The mate search before the main search (when QuickMateNodes is set): a game
// position with a mate in 9 is answered by the mate's first check after one
// "info ... score mate" line whose line replays as a mate; QuickMateNodes 0
// leaves the move to the main search, and a bad value is refused with an
// "info string" line.
TEST_F(UsiGuiSimulator, QuickMateBeforeTheSearch) {
  std::ifstream bench(std::string(MURAVO_SOURCE_DIR) + "/data/mate_bench.txt");
  std::string row;
  while (std::getline(bench, row) && !row.ends_with("# mate 9")) {}
  ASSERT_TRUE(row.ends_with("# mate 9"));
  const std::string position = row.substr(0, row.find(" #"));
  std::vector<std::string> moves = words_of(position);
  moves.erase(moves.begin(), moves.begin() + 2);  // "startpos moves"
  int side = BLACK;
  const Position p = position_after_usi(moves, &side);

  GuiSimulator gui;
  gui.handshake(false);
  EngineProcess& engine = gui.engine();
  engine.send("setoption name QuickMateNodes value 30000");
  engine.send("usinewgame");
  engine.send("position " + position);
  // A long byoyomi: the mate search may take a tenth of the move's budget, and a busy
  // machine must not push this mate past it.
  engine.send("go btime 0 wtime 0 byoyomi 30000");
  std::vector<std::string> lines;
  std::optional<std::string> answer = engine.read_until("bestmove", &lines, HANDSHAKE_WAIT);
  ASSERT_TRUE(answer);
  ASSERT_EQ(lines.size(), 1u) << ::testing::PrintToString(lines);
  EXPECT_TRUE(is_standard_info(lines[0])) << lines[0];
  const std::vector<std::string> info = words_of(lines[0]);
  const auto pv = std::find(info.begin(), info.end(), "pv");
  ASSERT_NE(pv, info.end());
  std::vector<Move> line;
  Position q = p;
  int mover = side;
  for (auto w = pv + 1; w != info.end(); ++w, mover = 1 - mover) {
    Move m;
    ASSERT_TRUE(decode_usi_move(*w, mover, q, &m)) << *w;
    line.push_back(m);
    make_move(mover, q, m);
  }
  EXPECT_EQ(mate_line_fault(p, side, line), "") << lines[0];
  EXPECT_NE(lines[0].find("score mate " + std::to_string(line.size())), std::string::npos) << lines[0];
  EXPECT_LE(line.size(), 9u);
  const std::vector<std::string> best = words_of(*answer);
  ASSERT_EQ(best.size(), 4u) << *answer;
  EXPECT_EQ(best[1], *(pv + 1));
  EXPECT_EQ(best[3], *(pv + 2));

  const std::string mate_line = lines[0].substr(lines[0].find(" pv "));
  engine.send("setoption name QuickMateNodes value -1");
  EXPECT_TRUE(gui.expect_line("info string setoption: QuickMateNodes"));
  engine.send("setoption name QuickMateNodes value 0");
  engine.send("position " + position);
  engine.send("go btime 0 wtime 0 byoyomi 1000");
  lines.clear();
  answer = engine.read_until("bestmove", &lines, HANDSHAKE_WAIT);
  ASSERT_TRUE(answer);
  // The search may find the same mate; the solver's line tells itself by its order of
  // fields (the node count before the score).
  for (const std::string& l : lines)
    EXPECT_FALSE(l.ends_with(mate_line) && l.find(" nodes ") < l.find(" score ")) << "the mate search ran: " << l;
  moves.push_back(words_of(*answer)[1]);
  EXPECT_EQ(perft_check(moves), 0) << *answer;
  expect_clean(gui);
}
}  // namespace
