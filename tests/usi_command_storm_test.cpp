// A GUI gone wild: random but well-formed USI commands at random short
// intervals, in every mode, with pondering on and off, and every answer
// checked: one "bestmove" for each search that owes one and none for a search
// ended without its answer, "checkmate" for each "go mate", "readyok" and
// "usiok" in turn and in time, bad positions and options refused on an
// "info string" line with the position kept, nothing but USI, a clean exit on
// "quit" and no sanitizer report. Built for the sanitizer runs, where the
// threads' races show.
//
// MURAVO_STORM_SECONDS (default 20) bounds the storm; MURAVO_STORM_SEED replays
// a seed (the command sequence, not the engine's timing).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <iterator>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "movegen/attacks.h"
#include "movegen/geometry.h"
#include "movegen/legal.h"
#include "position/make_move.h"
#include "position/move_text.h"
#include "position/sfen.h"
#include "position/start_position.h"
#include "tests/support/engine_process.h"
#include "tests/support/test_keys.h"
#include "tests/support/usi_lines.h"

namespace {
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Every answer comes within this; a sanitizer build on a busy machine reads and
// clears its tables many times slower, and a hung engine never answers.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr milliseconds ANSWER_WAIT{30000};
#else
constexpr milliseconds ANSWER_WAIT{10000};
#endif
// The longest a search of the storm runs by itself (its clock fields, or the
// tournament modes' budgets below).
constexpr milliseconds LONGEST_SEARCH{3000};
constexpr milliseconds MAX_PAUSE{50};
// The commands the engine may have unread: a sanitizer build on a busy machine
// reads them slower than the storm sends, and a deadline counts from the send.
constexpr size_t MAX_UNREAD = 8;
constexpr int64_t MIN_ROUND_SECONDS = 5;
constexpr size_t NONE = SIZE_MAX;

struct Mode {
  const char* line;  // line 2 of setting.txt
  bool standard;
};
const Mode MODES[] = {
    {"USI", true},
    {"USI 50", true},
    {"TEST 3 200", false},
    {"WCS 1 100 1 120 1 150 0 80", false},
};

const char* const HANDICAP = "lnsgkgsnl/9/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 1";
// A gold in BLACK's hand next to WHITE's king: checks for "go mate" to try.
const char* const GOLD_SFEN = "lnsg2snl/4k4/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b G 1";

int64_t env_number(const char* name, int64_t fallback) {
  const char* text = std::getenv(name);
  if (text == nullptr || *text == '\0') return fallback;
  char* end = nullptr;
  const long long value = std::strtoll(text, &end, 10);
  return *end == '\0' && value >= 0 ? value : fallback;
}

// One "go" or "go mate" as the engine meets it; indices count the commands sent.
struct Search {
  bool mate = false;
  size_t go_at = 0;
  size_t finish_at = NONE;  // from this command on it may end by itself
  size_t stop_at = NONE;    // "stop" or "quit"
  size_t cancel_at = NONE;  // a command that ends it without its answer
  bool ponder = false;      // "go ponder" not yet hit
  bool known = false;       // `position` is the engine's root position
  Position position;
  int side = BLACK;
  Clock::time_point due = Clock::time_point::max();  // it may end by itself from then on

  bool may_answer() const {
    return mate || (finish_at != NONE && (cancel_at == NONE || finish_at < cancel_at));
  }
  // The answer is due: a "go mate" always, a search once stopped before it was ended.
  bool owed() const {
    return mate || (stop_at != NONE && (cancel_at == NONE || stop_at < cancel_at));
  }
  bool skippable() const { return cancel_at != NONE && !owed(); }
};

// An answer the engine gives in turn: "readyok" or "usiok".
struct Expected {
  std::string line;
  size_t command;
  Clock::time_point sent;
  milliseconds wait;
};

// The tournament modes' own report lines, which their GUIs expect: "info depth
// ... info string LINE" or "info depth ... pv LINE", and "time=... shash_hit=...".
bool is_tournament_report(const std::string& line) {
  return line.rfind("info depth ", 0) == 0 || line.rfind("time=", 0) == 0;
}

bool legal_line(Position p, int side, const std::vector<std::string>& moves) {
  for (const std::string& w : moves) {
    Move m;
    if (!decode_usi_move(w, side, p, &m) || !is_legal_by_rules(side, p, m)) return false;
    make_move(side, p, m);
    side = 1 - side;
  }
  return true;
}

// One engine process in one mode under a storm of commands until `end`.
class Storm {
 public:
  Storm(const Mode& mode, uint32_t seed)
      : mode_(mode),
        random_(seed),
        dir_({.settings = std::string("Storm\n") + mode.line + "\n"}),
        engine_(dir_.path()) {
    set_start_position(position_);
  }

  const std::vector<std::string>& faults() const { return faults_; }
  // What the round exercised, for the test's output.
  std::string summary() const {
    return std::to_string(sent_.size()) + " commands, " + std::to_string(searches_.size()) +
           " searches, " + std::to_string(answers_) + " answers, " + std::to_string(info_seen_) +
           " refusals";
  }

  // The handshake, then the storm for `storm`, then "quit".
  void run(std::chrono::seconds storm) {
    send("usi", EngineProcess::WAIT);  // the first one loads the weights
    while (!expected_.empty() && faults_.empty()) {
      pump(milliseconds(100));
      check_deadlines();
    }
    const Clock::time_point end = Clock::now() + storm;
    while (Clock::now() < end && faults_.empty()) {
      if (sent_.size() - read_ > MAX_UNREAD) {
        if (expected_.empty()) send("isready");
        while (!expected_.empty() && faults_.empty()) {
          pump(milliseconds(10));
          check_deadlines();
        }
      }
      step();
      pump(pause());
      check_deadlines();
    }
    send("isready");
    send("quit");
    while (std::optional<std::string> line = engine_.read_line(ANSWER_WAIT)) handle(*line);
    const std::optional<int> status = engine_.wait_exit(ANSWER_WAIT);
    if (status != std::optional<int>(0))
      fault("exit status " +
            (status ? std::to_string(*status) : std::string("none: still running")));
    if (!expected_.empty())
      fault("no '" + expected_.front().line + "' for " + sent_[expected_.front().command]);
    if (info_seen_ != info_before_.back()) fault(count_fault(sent_.size()));
    bool complete = false;
    for (size_t h : threads_) complete = complete || all_skippable(h, searches_.size());
    if (!complete) fault("an answer never came: " + unanswered());
    if (has_sanitizer_report(engine_.error_text()))
      fault("sanitizer report:\n" + engine_.error_text());
  }

  // The last commands and lines of the run, for a fault report.
  std::string transcript() const {
    constexpr size_t SHOWN = 400;
    std::string text;
    for (size_t i = transcript_.size() > SHOWN ? transcript_.size() - SHOWN : 0;
         i < transcript_.size(); ++i)
      text += transcript_[i] + "\n";
    return text;
  }

 private:
  milliseconds pause() {
    return milliseconds(std::uniform_int_distribution<int>(0, MAX_PAUSE.count())(random_));
  }
  int number(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
  bool chance(int percent) { return number(0, 99) < percent; }
  template <class T>
  T pick(const std::vector<T>& list) {
    return list[number(0, static_cast<int>(list.size()) - 1)];
  }

  void fault(const std::string& what) { faults_.push_back(what); }

  // Sends one command and applies it to the model of the engine's state.
  void send(const std::string& command, milliseconds wait = ANSWER_WAIT) {
    const size_t at = sent_.size();
    sent_.push_back(command);
    transcript_.push_back("> " + command);
    bool info = false;  // a refusal on an "info string" line is due
    const std::vector<std::string> w = words_of(command);
    const std::string& head = w[0];
    const bool go = head == "go";
    const bool go_mate = go && w.size() > 1 && w[1] == "mate";
    if (!in_game_ && (head == "position" || go || head == "usinewgame")) new_game();
    if (head == "usi") {
      end_search(at);
      in_game_ = false;
      expected_.push_back({"usiok", at, Clock::now(), wait});
    } else if (head == "isready") {
      expected_.push_back({"readyok", at, Clock::now(), wait});
    } else if (head == "setoption") {
      if (in_game_) end_search(at);
      info = mode_.standard && bad_option_;
    } else if (head == "usinewgame") {
      if (in_game_) end_search(at);
      new_game();
    } else if (head == "position") {
      end_search(at);
      info = !apply_position(command);
    } else if (go_mate || (go && (mode_.standard || command.rfind("go ponder", 0) != 0))) {
      end_search(at);
      start_search(at, command, go_mate);
    } else if (head == "stop" || head == "quit") {
      if (current_ != NONE) stop(searches_[current_], at);
    } else if (head == "ponderhit") {
      if (in_game_ && current_ != NONE && searches_[current_].ponder) {
        Search& s = searches_[current_];
        s.ponder = false;
        s.finish_at = std::min(s.finish_at, at);
        s.due = std::min(s.due, Clock::now() + LONGEST_SEARCH);
      }
    } else if (head == "gameover") {
      if (in_game_) end_search(at);
      in_game_ = false;
    }
    info_before_.push_back(info_before_.back() + (info ? 1 : 0));
    engine_.send(command);
  }

  void new_game() {
    in_game_ = true;
    set_start_position(position_);
    side_ = BLACK;
    known_ = true;
  }

  void end_search(size_t at) {
    if (current_ != NONE && searches_[current_].cancel_at == NONE) {
      searches_[current_].cancel_at = at;
      searches_[current_].due = std::min(searches_[current_].due, Clock::now());
    }
    current_ = NONE;
  }

  void stop(Search& s, size_t at) {
    if (s.stop_at != NONE) return;
    s.stop_at = at;
    s.finish_at = std::min(s.finish_at, at);
    s.due = std::min(s.due, Clock::now());
  }

  void start_search(size_t at, const std::string& command, bool mate) {
    Search s;
    s.mate = mate;
    s.go_at = at;
    s.known = known_;
    s.position = position_;
    s.side = side_;
    const std::vector<std::string> w = words_of(command);
    const bool infinite =
        std::find(w.begin(), w.end(), "infinite") != w.end() || (mate && w.size() == 2);
    s.ponder = mode_.standard && !mate && std::find(w.begin(), w.end(), "ponder") != w.end();
    if (mode_.standard && !mate && w.size() == 1) {
      s.finish_at = at;  // no limit but the depth: it may end, with no time to keep
    } else if (mate && !infinite) {
      s.due = Clock::now() + milliseconds(std::atoi(w[2].c_str()));
    } else if (!mate && (!mode_.standard || (!infinite && !s.ponder))) {
      s.finish_at = at;
      s.due = Clock::now() + LONGEST_SEARCH;
    }
    searches_.push_back(s);
    current_ = searches_.size() - 1;
    // The tournament modes play the move they answer on their own board.
    if (!mode_.standard && !mate) known_ = false;
  }

  // Applies a "position" line to the model; false when the engine must refuse it.
  bool apply_position(const std::string& command) {
    const std::vector<std::string> w = words_of(command);
    Position p;
    int side = BLACK;
    size_t moves_at = w.size();
    if (w.size() >= 2 && w[1] == "startpos") {
      set_start_position(p);
      moves_at = 3;
    } else if (w.size() >= 2 && w[1] == "sfen") {
      std::string sfen;
      size_t i = 2;
      for (; i < w.size() && w[i] != "moves"; ++i) sfen += (sfen.empty() ? "" : " ") + w[i];
      std::string error;
      if (!parse_sfen(sfen, p, &side, &error) ||
          find_attacker(1 - side, p, p.king_square[1 - side]) != -1 ||
          (w.size() > 5 && w[5] != "moves" && std::atoi(w[5].c_str()) < 1))
        return false;
      moves_at = i + 1;
    } else {
      return false;
    }
    position_ = p;
    side_ = side;
    known_ = true;
    for (size_t i = moves_at; i < w.size(); ++i) {
      Move m;
      if (!decode_usi_move(w[i], side_, position_, &m) || !is_legal_by_rules(side_, position_, m))
        return false;
      make_move(side_, position_, m);
      side_ = 1 - side_;
    }
    return true;
  }

  // One random command.
  void step() {
    const int roll = number(0, 99);
    if (roll < 12)
      send("isready");
    else if (roll < 32)
      send(position_command());
    else if (roll < 52)
      send(go_command());
    else if (roll < 57)
      send(mate_command());
    else if (roll < 69)
      send("stop");
    else if (roll < 75)
      send("ponderhit");
    else if (roll < 83)
      send(option_command());
    else if (roll < 88)
      send("usinewgame");
    else if (roll < 93)
      send(pick<std::string>({"gameover win", "gameover lose", "gameover draw"}));
    else if (roll < 95)
      send("usi");
    else
      send(chance(50) ? position_command() : go_command());
  }

  std::string position_command() {
    // The game line goes on, starts again or takes moves back, as a GUI's would.
    const int roll = number(0, 99);
    if (roll < 15 || line_moves_.size() > 80) {
      line_base_ = pick<std::string>(
          {"startpos", std::string("sfen ") + HANDICAP, std::string("sfen ") + GOLD_SFEN});
      line_moves_.clear();
    } else if (roll < 25) {
      line_moves_.resize(line_moves_.size() - std::min<size_t>(line_moves_.size(), number(1, 2)));
    }
    Position p;
    int side = BLACK;
    if (line_base_ == "startpos")
      set_start_position(p);
    else if (!parse_sfen(line_base_.substr(5), p, &side, nullptr))
      fault("the storm's own sfen is bad: " + line_base_);
    for (const std::string& m : line_moves_) {
      Move move;
      decode_usi_move(m, side, p, &move);
      make_move(side, p, move);
      side = 1 - side;
    }
    for (int n = number(0, 3); n > 0; --n) {
      static Move list[MAX_MOVES];
      const int count = generate_legal_moves(side, p, list);
      if (count == 0) break;
      const Move m = list[number(0, count - 1)];
      line_moves_.push_back(move_to_usi(m));
      make_move(side, p, m);
      side = 1 - side;
    }
    std::vector<std::string> moves = line_moves_;
    std::string base = line_base_;
    const int bad = number(0, 99);
    if (bad < 5 && !moves.empty()) {
      // A bad word: the moves before it stay, the rest is ignored.
      moves.insert(moves.begin() + number(0, static_cast<int>(moves.size())),
                   pick<std::string>({"7g7x", "P*", "9a9a", "5i5g", "K*5e"}));
    } else if (bad < 8) {
      base = pick<std::string>({"sfen lnsgkgsnl/9/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNX b - 1",
                                "sfen lnsgkgsnl/9/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 0",
                                "sfen 4k4/4R4/9/9/9/9/9/9/4K4 b - 1", "sfen 4k4/9/9 b - 1"});
    } else if (bad < 9) {
      return "position nowhere";
    }
    std::string line = "position " + base;
    if (!moves.empty()) line += " moves";
    for (const std::string& m : moves) line += " " + m;
    return line;
  }

  std::string go_command() {
    if (chance(5)) return "go";
    std::string go = "go";
    const bool ponder = chance(ponder_option_ ? 30 : 5);
    const bool infinite = !ponder && chance(10);
    if (ponder) go += " ponder";
    if (infinite) go += " infinite";
    const int clock = number(0, 3);
    if (clock == 0) {
      go += " movetime " + std::to_string(number(50, 500));
    } else {
      go +=
          " btime " + std::to_string(number(0, 2000)) + " wtime " + std::to_string(number(0, 2000));
      if (clock == 1) go += " byoyomi " + std::to_string(number(0, 500));
      if (clock == 2)
        go += " binc " + std::to_string(number(0, 300)) + " winc " + std::to_string(number(0, 300));
    }
    if (chance(15)) go += " depth " + std::to_string(number(1, 4));
    if (chance(15)) go += " nodes " + std::to_string(number(1000, 30000));
    return go;
  }

  std::string mate_command() {
    const int roll = number(0, 9);
    if (roll < 6) return "go mate " + std::to_string(number(0, 1000));
    return roll < 9 ? "go mate infinite" : "go mate";
  }

  std::string option_command() {
    bad_option_ = false;
    switch (number(0, 7)) {
      case 0:
        ponder_option_ = chance(50);
        return std::string("setoption name USI_Ponder value ") +
               (ponder_option_ ? "true" : "false");
      case 1:
        return "setoption name USI_Hash value " + std::to_string(pick<int>({1, 4, 16, 32}));
      case 2:
        bad_option_ = true;
        return pick<std::string>(
            {"setoption name USI_Hash value 0", "setoption name USI_Hash value lots",
             "setoption name USI_Hash value 99999", "setoption name USI_Hash",
             "setoption name QuickMateNodes value -1", "setoption name QuickMateNodes value x",
             "setoption name QuickMateNodes value 4000000000", "setoption name BookMaxPly value 46",
             "setoption name ResignValue value -1", "setoption name NetworkDelay value soon",
             "setoption name USI_OwnBook value maybe", "setoption name BookFile value no-such-book.bin",
             "setoption name Threads value 0", "setoption name MultiPV value many",
             "setoption name EnteringKingRule value TryRule", "setoption name MaxMovesToDraw value -1",
             "setoption name SkillLevel value 21", "setoption"});
      case 3:
        // Two search threads share the table: what ThreadSanitizer is to see.
        return "setoption name Threads value " + std::to_string(pick<int>({1, 2, 2}));
      case 4:
        return "setoption name MultiPV value " + std::to_string(pick<int>({1, 1, 3}));
      case 5:
        // A weaker level: its own node budget and a move drawn among lines.
        return "setoption name SkillLevel value " + std::to_string(pick<int>({20, 20, 0, 9}));
      default:
        return "setoption name QuickMateNodes value " + std::to_string(pick<int>({0, 500, 30000}));
    }
  }

  // Reads and checks the engine's lines for `wait`.
  void pump(milliseconds wait) {
    const Clock::time_point until = Clock::now() + wait;
    while (true) {
      const auto left = std::chrono::duration_cast<milliseconds>(until - Clock::now());
      std::optional<std::string> line = engine_.read_line(std::max(left, milliseconds(0)));
      if (!line) return;
      handle(*line);
    }
  }

  void handle(const std::string& line) {
    transcript_.push_back("< " + line);
    if (!is_usi_line(line) && (mode_.standard || !is_tournament_report(line)))
      fault("not USI: " + line);
    const std::vector<std::string> w = words_of(line);
    if (w.empty()) return;
    if (line == "readyok" || line == "usiok") {
      if (expected_.empty() || expected_.front().line != line) {
        fault("unasked " + line);
        return;
      }
      in_turn(expected_.front().command);
      read_ = expected_.front().command + 1;
      expected_.pop_front();
    } else if (w[0] == "bestmove" || w[0] == "checkmate") {
      answer(w);
    } else if (line.rfind("info string position:", 0) == 0 ||
               line.rfind("info string setoption:", 0) == 0 ||
               line.rfind("info string go:", 0) == 0) {
      ++info_seen_;
    }
  }

  std::string count_fault(size_t at) const {
    return std::to_string(info_seen_) + " refusals on info string lines where " +
           std::to_string(info_before_[at]) + " were due before " +
           (at < sent_.size() ? sent_[at] : std::string("the end"));
  }

  // The engine has read every command before `at`: the refusals due are out,
  // and every search ended before it has given the answer it owed.
  void in_turn(size_t at) {
    if (info_seen_ != info_before_[at]) fault(count_fault(at));
    std::set<size_t> kept;
    for (size_t h : threads_) {
      if (h > 0 && searches_[h - 1].go_at > at) continue;  // an answer before its "go" was read
      bool ok = true;
      for (size_t k = h; k < searches_.size() && ok; ++k)
        if (searches_[k].cancel_at < at && searches_[k].owed()) ok = false;
      if (ok) kept.insert(h);
    }
    // After a fault the old readings stay, so that one fault is reported once.
    if (kept.empty())
      fault("before the answer to " + sent_[at] + ": no answer to " + unanswered());
    else
      threads_ = kept;
  }

  // True when searches h..end-1 may all have ended without an answer.
  bool all_skippable(size_t h, size_t end) const {
    for (size_t k = h; k < end; ++k)
      if (!searches_[k].skippable()) return false;
    return true;
  }

  // A "bestmove" or "checkmate": it answers one of the searches not yet
  // answered, those between having ended without an answer. Each way the
  // output can be read is kept while it holds.
  void answer(const std::vector<std::string>& w) {
    const bool mate = w[0] == "checkmate";
    std::set<size_t> next;
    for (size_t h : threads_) {
      for (size_t k = h; k < searches_.size(); ++k) {
        const Search& s = searches_[k];
        if (s.mate == mate && s.may_answer() && fits(s, w)) next.insert(k + 1);
        if (!s.skippable()) break;
      }
    }
    if (next.empty()) {
      std::string line;
      for (const std::string& word : w) line += (line.empty() ? "" : " ") + word;
      fault("no search to answer: " + line + " (waiting: " + unanswered() + ")");
      return;
    }
    threads_ = next;
    ++answers_;
  }

  // True when the answer's moves are legal in the search's position.
  static bool fits(const Search& s, const std::vector<std::string>& w) {
    if (!s.known || w.size() < 2) return true;
    if (w[1] == "resign" || w[1] == "win" || w[1] == "nomate" || w[1] == "timeout") return true;
    if (w[0] == "checkmate") return legal_line(s.position, s.side, {w.begin() + 1, w.end()});
    std::vector<std::string> moves{w[1]};
    if (w.size() == 4) moves.push_back(w[3]);
    return legal_line(s.position, s.side, moves);
  }

  std::string unanswered() const {
    if (threads_.empty()) return "?";
    const size_t h = *threads_.begin();
    return h < searches_.size() ? sent_[searches_[h].go_at] : std::string("nothing");
  }

  void check_deadlines() {
    const Clock::time_point now = Clock::now();
    if (!expected_.empty() && now > expected_.front().sent + expected_.front().wait)
      fault("no '" + expected_.front().line + "' within " +
            std::to_string(expected_.front().wait.count()) + " ms of " +
            sent_[expected_.front().command]);
    if (threads_.empty()) return;
    for (size_t k = *threads_.rbegin(); k < searches_.size(); ++k) {
      const Search& s = searches_[k];
      const bool due = s.mate || s.cancel_at == NONE || s.owed();
      if (due && s.due != Clock::time_point::max() && now > s.due + ANSWER_WAIT) {
        fault("no answer within " + std::to_string(ANSWER_WAIT.count()) + " ms to " +
              sent_[s.go_at]);
        return;
      }
    }
  }

  const Mode mode_;
  std::mt19937 random_;
  EngineDirectory dir_;
  EngineProcess engine_;
  std::vector<std::string> faults_;
  std::vector<std::string> sent_;
  std::vector<std::string> transcript_;

  // The engine's state as the commands sent so far leave it.
  bool in_game_ = false;
  bool known_ = true;  // position_ and side_ are the engine's root position
  Position position_;
  int side_ = BLACK;
  std::vector<Search> searches_;
  size_t current_ = NONE;
  bool ponder_option_ = false;
  bool bad_option_ = false;

  // What is due: the answers in turn; the refusals due before each command.
  std::deque<Expected> expected_;
  std::vector<size_t> info_before_{0};
  size_t info_seen_ = 0;
  size_t answers_ = 0;  // "bestmove" and "checkmate" lines
  size_t read_ = 0;     // the commands the engine has surely read
  // Each reading of the output so far: the number of searches done, the last
  // of them answered.
  std::set<size_t> threads_{0};

  // The GUI's game line.
  std::string line_base_ = "startpos";
  std::vector<std::string> line_moves_;
};

class UsiCommandStorm : public ::testing::Test {
 protected:
  void SetUp() override {
    use_default_test_keys();
    init_geometry();
  }
};

// A round per mode (more in a short storm: none shorter than MIN_ROUND_SECONDS),
// the modes in turn, until the storm's time is used (the handshakes not counted).
TEST_F(UsiCommandStorm, RandomCommandsInEveryMode) {
  const int64_t seconds = env_number("MURAVO_STORM_SECONDS", 20);
  const uint32_t seed =
      static_cast<uint32_t>(env_number("MURAVO_STORM_SEED", std::random_device()()));
  std::printf("storm seed %u (replay with MURAVO_STORM_SEED=%u)\n", seed, seed);
  const int64_t round_seconds = std::max<int64_t>(MIN_ROUND_SECONDS, seconds / std::ssize(MODES));
  int rounds = 0;
  for (int64_t left = seconds; left > 0; left -= round_seconds) {
    const Mode& mode = MODES[rounds % std::size(MODES)];
    Storm storm(mode, seed + static_cast<uint32_t>(rounds));
    storm.run(std::chrono::seconds(std::min(left, round_seconds)));
    ++rounds;
    std::printf("round %d, %s: %s\n", rounds, mode.line, storm.summary().c_str());
    EXPECT_TRUE(storm.faults().empty())
        << "round " << rounds << ", mode " << mode.line << ": "
        << ::testing::PrintToString(storm.faults()) << "\n"
        << storm.transcript();
    if (!storm.faults().empty()) break;
  }
}
}  // namespace
