#include "game/ponder.h"

#include <thread>

#include "movegen/legal.h"
#include "position/make_move.h"
#include "position/material.h"
#include "search/clock.h"
#include "search/control.h"
#include "search/ply_state.h"
#include "search/root_search.h"
#include "search/tt.h"

Position ponder_position;
int32_t ponder_side = 0;

namespace {
std::thread ponder_thread;

constexpr int PONDER_DEPTH = 80;        // quarter plies: 20 plies
constexpr int PONDER_TIME_MS = 1000000;  // only a stop request ends it early
constexpr int SEEDED_LINE_MOVES = 16;

// The search control is set up by start_pondering, before the thread exists: a
// stop request that comes right after the start is then never overwritten.
void ponder_main() { root_search(ponder_side, PONDER_DEPTH); }

// Stores the pondering line (row 0 of pv_table) along the line in the
// transposition table, as the root search seeds its previous best line, so that
// the next search tries it first. The line comes from an interrupted search and
// is trusted only as far as its moves stay legal.
void seed_pondering_line() {
  int n = 0;
  while (n < SEEDED_LINE_MOVES && is_move(pv_table[0][n])) ++n;
  Position p = ponder_position;
  int side = ponder_side;
  for (int j = 0; j < n; ++j) {
    const Move& m = pv_table[0][j];
    if (!is_legal_move(side, p, m)) break;
    tt_store(position_key(p), side, -99999999, -99999998, 99999999, 4 * (n - j), m);
    make_move(side, p, m);
    side = 1 - side;
  }
}
}  // namespace

void start_pondering(int side) {
  ponder_side = side;
  ponder_position = root_position;
  if (ponder_thread.joinable()) return;
  time_limit_ms = PONDER_TIME_MS;
  search_abort = 0;
  root_position.material = compute_material(ponder_position);
  search_start_tick = static_cast<int32_t>(tick_count());
  ponder_thread = std::thread(ponder_main);
}

void stop_pondering() {
  if (!ponder_thread.joinable()) return;
  search_abort = 1;
  time_limit_ms = 0;
  ponder_thread.join();
  seed_pondering_line();
}

bool pondering() { return ponder_thread.joinable(); }
