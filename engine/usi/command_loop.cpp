#include "usi/command_loop.h"

#include <charconv>
#include <cstdio>
#include <string>
#include <string_view>

#include "eval/load_evaluation.h"
#include "eval/stage.h"
#include "eval/weights.h"
#include "files/end_process.h"
#include "game/book.h"
#include "game/go_control.h"
#include "game/init_game.h"
#include "game/play_options.h"
#include "game/text_book.h"
#include "standard_search/search_options.h"
#include "standard_search/search_pool.h"
#include "standard_search/transposition_table.h"
#include "game/ponder.h"
#include "game/quick_mate.h"
#include "game/settings.h"
#include "game/skill_level.h"
#include "search/tt.h"
#include "usi/go_command.h"
#include "usi/go_thread.h"
#include "usi/input_thread.h"
#include "usi/set_position.h"

namespace {
enum class LoopState { IDLE, IN_GAME };

constexpr int32_t MAX_HASH_MB = 16384;

// True when `line` is a leading part of `keyword` (the empty line included).
bool is_prefix_of(std::string_view line, std::string_view keyword) { return keyword.starts_with(line); }

// Answers "usi": the id lines, the options of the standard mode, the weights
// (once per process), the book, "usiok".
void usi_handshake() {
  if (!read_settings("./setting.txt")) std::snprintf(engine_name, sizeof engine_name, "%s", DEFAULT_ENGINE_NAME);
  std::printf("id name %s\n", engine_name);
  std::printf("id author %s\n", engine_name);
  if (engine_mode == MODE_STANDARD) {
    std::printf("option name USI_Hash type spin default %d min 1 max %d\n", TT_DEFAULT_MB, MAX_HASH_MB);
    std::printf("option name USI_Ponder type check default false\n");
    std::printf("option name QuickMateNodes type spin default %d min 0 max %d\n", QUICK_MATE_DEFAULT_NODES,
                QUICK_MATE_MAX_NODES);
    std::printf("option name USI_OwnBook type check default true\n");
    std::printf("option name BookFile type filename default %s\n", DEFAULT_BOOK_FILE);
    std::printf("option name BookMaxPly type spin default %d min 0 max %d\n", BOOK_PLY_LIMIT, BOOK_PLY_LIMIT);
    std::printf("option name NetworkDelay type spin default %d min 0 max %d\n", usi_margin_ms,
                MAX_NETWORK_DELAY_MS);
    std::printf("option name ResignValue type spin default 0 min 0 max %d\n", MAX_RESIGN_VALUE);
    std::printf("option name Threads type spin default 1 min 1 max %d\n", MAX_SEARCH_THREADS);
    std::printf("option name MultiPV type spin default 1 min 1 max %d\n", MAX_MULTI_PV);
    std::printf("option name DrawValue type spin default 0 min %d max %d\n", -MAX_DRAW_VALUE_CP, MAX_DRAW_VALUE_CP);
    std::printf("option name EnteringKingRule type combo default CSARule27 var NoEnteringKing var CSARule24 var "
                "CSARule27\n");
    std::printf("option name MaxMovesToDraw type spin default 0 min 0 max %d\n", MAX_MOVES_TO_DRAW);
    std::printf("option name SkillLevel type spin default %d min 0 max %d\n", MAX_SKILL_LEVEL, MAX_SKILL_LEVEL);
    // A new handshake starts from the defaults; the GUI sends its settings again.
    play_options = PlayOptions{};
    search_options = SearchOptions{};
  }
  if (!load_evaluation("./fv.bin", WeightMaking::TELL_GUI)) {
    std::fprintf(stderr, "muravo: cannot play without the weight file ./fv.bin\n");
    end_process(1);
  }
  // The stage terms belong to the standard mode's evaluation alone.
  if (engine_mode == MODE_STANDARD) load_stage_file("./stage.txt", true);
  load_book();
  clear_text_book();
  std::printf("usiok\n");
}

// The whole of `value` as a number in min..max in *out; otherwise an "info string"
// line that says what option `name` takes (`unit` follows the range, "" for none).
bool spin_value(std::string_view name, std::string_view value, int32_t min, int32_t max, const char* unit,
                int32_t* out) {
  const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), *out);
  if (ec == std::errc() && end == value.data() + value.size() && *out >= min && *out <= max) return true;
  std::printf("info string setoption: %.*s must be %d..%d%s\n", static_cast<int>(name.size()), name.data(), min,
              max, unit);
  return false;
}

// "setoption name ID [value X]": the standard mode's options; the tournament
// modes offer none and ignore the line.
void set_option(std::string_view line) {
  if (engine_mode != MODE_STANDARD) return;
  const size_t name_at = line.find(" name ");
  const size_t value_at = line.find(" value ");
  if (name_at == std::string_view::npos) {
    std::printf("info string setoption: no name\n");
    return;
  }
  const size_t name_end = value_at == std::string_view::npos || value_at < name_at ? line.size() : value_at;
  std::string_view name = line.substr(name_at + 6, name_end - name_at - 6);
  std::string_view value = value_at == std::string_view::npos ? std::string_view() : line.substr(value_at + 7);
  // An empty string value: "value" last on the line, or the "<empty>" some GUIs send.
  if (value_at == std::string_view::npos && name.ends_with(" value")) name.remove_suffix(6);
  if (value == "<empty>") value = std::string_view();
  int32_t number = 0;
  if (name == "USI_Hash" && spin_value(name, value, 1, MAX_HASH_MB, " MB", &number) &&
      !standard_table.resize(static_cast<size_t>(number)))
    std::printf("info string setoption: no memory for a %d MB table, the table keeps its size\n", number);
  if (name == "QuickMateNodes" && spin_value(name, value, 0, QUICK_MATE_MAX_NODES, "", &number))
    quick_mate_nodes = number;
  if (name == "USI_OwnBook") {
    if (value == "true" || value == "false") play_options.own_book = value == "true";
    else std::printf("info string setoption: USI_OwnBook must be true or false\n");
  }
  if (name == "BookFile") {
    // Read now, so that a book that is not there is named before the game; an empty
    // name plays without a book. A text book is told by its first line.
    const std::string path(value);
    if (!load_book_or_text_book(path.c_str()) && !path.empty())
      std::printf("info string setoption: cannot read the book %s; playing without a book\n", path.c_str());
  }
  if (name == "BookMaxPly" && spin_value(name, value, 0, BOOK_PLY_LIMIT, "", &number))
    play_options.book_max_ply = number;
  if (name == "NetworkDelay" && spin_value(name, value, 0, MAX_NETWORK_DELAY_MS, " ms", &number))
    usi_margin_ms = number;
  if (name == "ResignValue" && spin_value(name, value, 0, MAX_RESIGN_VALUE, "", &number))
    play_options.resign_value = number;
  if (name == "SkillLevel" && spin_value(name, value, 0, MAX_SKILL_LEVEL, "", &number))
    play_options.skill_level = number;
  if (name == "Threads" && spin_value(name, value, 1, MAX_SEARCH_THREADS, "", &number))
    search_options.threads = number;
  if (name == "MultiPV" && spin_value(name, value, 1, MAX_MULTI_PV, "", &number)) search_options.multi_pv = number;
  if (name == "DrawValue" && spin_value(name, value, -MAX_DRAW_VALUE_CP, MAX_DRAW_VALUE_CP, " cp", &number))
    search_options.draw_value_cp = number;
  if (name == "MaxMovesToDraw" && spin_value(name, value, 0, MAX_MOVES_TO_DRAW, "", &number))
    search_options.max_moves_to_draw = number;
  if (name == "EnteringKingRule") {
    if (value == "NoEnteringKing") search_options.entering_king = EnteringKingRule::NONE;
    else if (value == "CSARule24") search_options.entering_king = EnteringKingRule::POINTS_24;
    else if (value == "CSARule27") search_options.entering_king = EnteringKingRule::POINTS_27;
    else std::printf("info string setoption: EnteringKingRule must be NoEnteringKing, CSARule24 or CSARule27\n");
  }
  // USI_Ponder needs nothing of the engine: the GUI sends "go ponder" or not,
  // and this mode never ponders on its own.
}

// Stops whatever still searches on behalf of the game (without its answer).
void end_searches() {
  cancel_search();
  stop_pondering();
}

void new_game() {
  end_searches();
  init_game();
}

// "go mate": answered by the mate solver on the search thread, so that "stop"
// and "isready" are heard while it works.
void answer_go_mate(std::string_view line) { start_mate_search(std::string(line)); }

void go(const InputLine& line) {
  GoRequest request;
  request.start_tick = line.tick;
  if (engine_mode == MODE_STANDARD) {
    std::string problems;
    parse_go(line.text, &request, &problems);
    if (!problems.empty()) std::printf("info string go: ignored %s\n", problems.c_str());
  }
  start_search(request);
}

LoopState game_command(const InputLine& input);

LoopState idle_command(const InputLine& input) {
  const std::string& line = input.text;
  if (is_prefix_of(line, "usi")) {
    usi_handshake();
  } else if (is_prefix_of(line, "isready")) {
    // The search's memory is had now rather than on the clock of the first move.
    if (engine_mode == MODE_STANDARD) search_pool.prepare();
    std::printf("readyok\n");
  } else if (line.starts_with("setoption")) {
    set_option(line);
  } else if (is_prefix_of(line, "usinewgame")) {
    new_game();
    return LoopState::IN_GAME;
  } else if (line.starts_with("position") || line.starts_with("go")) {
    // A front end that never sends "usinewgame": the game starts here.
    new_game();
    return game_command(input);
  }
  return LoopState::IDLE;
}

LoopState game_command(const InputLine& input) {
  const std::string& line = input.text;
  if (line.starts_with("isready")) {
    std::printf("readyok\n");
  } else if (line.starts_with("stop")) {
    stop_search();
  } else if (line.starts_with("ponderhit")) {
    go_control_ponderhit(input.tick);
  } else if (line.starts_with("position")) {
    end_searches();
    if (line.starts_with("position startpos") || line.starts_with("position sfen")) set_position(line);
    else std::printf("info string position: expected startpos or sfen\n");
  } else if (line.starts_with("go mate")) {
    end_searches();
    answer_go_mate(line);
  } else if (line.starts_with("go") && (engine_mode == MODE_STANDARD || !line.starts_with("go ponder"))) {
    end_searches();
    go(input);
  } else if (line.starts_with("gameover")) {
    // Pondering on a finished game only costs time, and its output could split
    // the lines the front end waits for next ("readyok").
    end_searches();
    return LoopState::IDLE;
  } else if (line.starts_with("usinewgame")) {
    // A new game without "gameover" ends the one before.
    new_game();
  } else if (line == "usi") {
    end_searches();
    usi_handshake();
    return LoopState::IDLE;
  } else if (line.starts_with("setoption")) {
    end_searches();
    set_option(line);
  }
  // The tournament modes' "go ponder" and everything else: no effect.
  return LoopState::IN_GAME;
}
}  // namespace

void command_loop() {
  LoopState state = LoopState::IDLE;
  while (true) {
    InputLine line = read_line();
    if (line.text.starts_with("quit")) {
      // An answer that is due is printed before the process ends.
      stop_search();
      wait_search();
      end_process(0);
    }
    state = state == LoopState::IDLE ? idle_command(line) : game_command(line);
  }
}
