#include "game/ponder.h"

#include <thread>

#include "position/game_state.h"
#include "position/position.h"
#include "search/control.h"
#include "search/root_search.h"
#include "search/search_thread.h"
#include "search/tt.h"

namespace {
// The position and side to move the running (or last) pondering search began with.
Position ponder_position;
int32_t ponder_side = 0;
std::thread ponder_thread;

constexpr int PONDER_DEPTH = 80;        // quarter plies: 20 plies
constexpr int PONDER_TIME_MS = 1000000;  // only a stop request ends it early

// The search control is set up by start_pondering, before the thread exists: a
// stop request that comes right after the start is then never overwritten.
void ponder_main() { root_search(ponder_side, PONDER_DEPTH); }

}  // namespace

void start_pondering(int side) {
  ponder_side = side;
  ponder_position = root_position;
  if (ponder_thread.joinable()) return;
  begin_root_search(PONDER_TIME_MS);
  ponder_thread = std::thread(ponder_main);
}

void stop_pondering() {
  if (!ponder_thread.joinable()) return;
  search_control.stop = 1;
  search_control.time_limit_ms = 0;
  ponder_thread.join();
  // The next search tries the pondering line first; it is trusted only as far
  // as its moves stay legal.
  tt_seed_line(ponder_side, ponder_position, main_search_thread.pv_table[0]);
}
