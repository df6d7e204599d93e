#include "usi/go_thread.h"

#include <cstdio>
#include <atomic>
#include <mutex>
#include <string>
#include <thread>

#include "game/go_control.h"
#include "game/settings.h"
#include "game/think.h"
#include "position/game_state.h"
#include "position/position.h"
#include "usi/go_mate.h"

namespace {
std::thread search_thread;
std::mutex answer_lock;
bool answer_wanted = true;  // false once the search was cancelled
// "stop" came for the running search: its answer is owed even when a command
// that ends the search follows before the answer is out (main thread only).
bool stop_requested = false;
std::atomic<bool> mate_stop{false};

void search_main(GoRequest go) {
  const bool standard = engine_mode == MODE_STANDARD;
  ThinkAnswer answer;
  if (standard) answer = think_standard(go);
  else answer.move = think();
  go_control_wait_release();
  std::lock_guard<std::mutex> lock(answer_lock);
  if (!answer_wanted) return;
  if (answer.ponder.empty()) std::printf("bestmove %s\n", answer.move.c_str());
  else std::printf("bestmove %s ponder %s\n", answer.move.c_str(), answer.ponder.c_str());
  // The tournament modes ponder on their own once the answer is out.
  if (!standard) start_requested_pondering();
}
}  // namespace

void start_search(const GoRequest& go) {
  answer_wanted = true;
  stop_requested = false;
  go_control_begin(go);
  search_thread = std::thread(search_main, go);
}

void start_mate_search(const std::string& line) {
  mate_stop = false;
  stop_requested = false;
  const Position root = root_position;
  const int side = game_ply % 2;
  search_thread = std::thread([line, root, side] { answer_go_mate(line, root, side, &mate_stop); });
}

void stop_search() {
  if (!search_thread.joinable()) return;
  stop_requested = true;
  mate_stop = true;
  go_control_stop();
}

void cancel_search() {
  if (!search_thread.joinable()) return;
  if (!stop_requested) {
    std::lock_guard<std::mutex> lock(answer_lock);
    answer_wanted = false;
  }
  mate_stop = true;
  go_control_stop();
  search_thread.join();
}

void wait_search() {
  if (search_thread.joinable()) search_thread.join();
}
