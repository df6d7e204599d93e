// Everything one search writes as it runs, so that a second search could run
// beside it with an instance of its own. Shared between searches: the weights,
// the geometry, the transposition table, the history and counter-move tables
// and the search control (search/control.h).
#pragma once
#include <cstdint>

#include "eval/incremental.h"
#include "position/position.h"
#include "search/ply_state.h"

struct SearchThread {
  // The position searched: a copy of the game's position made when a root
  // search starts; the searches make their moves on it and restore it.
  Position position;
  PlyRecord plies[MAX_PLY];
  uint64_t key_history[KEY_HISTORY_SIZE];  // board keys of the current line, by ply
  // Principal variations: row p is the best line found from ply p; row 0 is the
  // best line from the root. A line ends at its first MOVE_NONE.
  Move pv_table[MAX_PLY][PV_ROW_SLOTS];
  Move sort_buffer[MAX_MOVES];  // scratch of sort_moves
  EvalCache eval_cache;
  int32_t node_count = 0;       // counted over searches until reset by their caller
  int32_t selective_depth = 0;  // deepest ply reached in this search
};

// The one search there is today: the root search, pondering, the benchmark and the
// tools all run on it.
extern SearchThread main_search_thread;
