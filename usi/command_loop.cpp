#include "usi/command_loop.h"

#include <cstdio>
#include <string>
#include <string_view>

#include "eval/weights.h"
#include "game/book.h"
#include "game/ponder.h"
#include "game/think.h"
#include "mate/go_mate.h"
#include "usi/end_process.h"
#include "usi/init_game.h"
#include "usi/input_thread.h"
#include "usi/set_position.h"
#include "usi/settings.h"

namespace {
enum class LoopState { IDLE, IN_GAME };

// True when `line` is a leading part of `keyword` (the empty line included).
bool is_prefix_of(std::string_view line, std::string_view keyword) { return keyword.starts_with(line); }

// Answers "usi": the id lines, the weights (once per process), the book, "usiok".
void usi_handshake() {
  if (!read_settings("./setting.txt")) std::snprintf(engine_name, sizeof engine_name, "%s", DEFAULT_ENGINE_NAME);
  std::printf("id name %s\n", engine_name);
  std::printf("id author %s\n", engine_name);
  if (!load_evaluation("./fv.bin")) {
    std::fprintf(stderr, "muravo: cannot play without the weight file ./fv.bin\n");
    end_process(1);
  }
  load_book();
  std::printf("usiok\n");
}

LoopState idle_command(const std::string& line) {
  if (is_prefix_of(line, "usi")) {
    usi_handshake();
  } else if (is_prefix_of(line, "isready")) {
    std::printf("readyok\n");
  } else if (line.starts_with("setoption")) {
    // No options are offered.
  } else if (is_prefix_of(line, "usinewgame")) {
    stop_pondering();
    init_game();
    return LoopState::IN_GAME;
  }
  return LoopState::IDLE;
}

LoopState game_command(const std::string& line) {
  if (line.starts_with("position")) {
    stop_pondering();
    if (line.starts_with("position startpos")) set_position(line);
  } else if (line.starts_with("go mate")) {
    // The pondering search stops first so that its lines cannot split the answer.
    stop_pondering();
    answer_go_mate(line, root_position, game_ply % 2, nullptr);
  } else if (line.starts_with("go") && !line.starts_with("go ponder")) {
    searching();
    std::printf("bestmove %s\n", think());
    start_requested_pondering();
  } else if (line.starts_with("gameover")) {
    // Pondering on a finished game only costs time, and its output could split
    // the lines the front end waits for next ("readyok").
    stop_pondering();
    return LoopState::IDLE;
  }
  // "go ponder", "stop", "ponderhit" and everything else: no effect.
  return LoopState::IN_GAME;
}
}  // namespace

void command_loop() {
  LoopState state = LoopState::IDLE;
  while (true) {
    std::string line = read_line();
    state = state == LoopState::IDLE ? idle_command(line) : game_command(line);
  }
}
