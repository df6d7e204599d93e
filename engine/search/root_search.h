// Root search: iterative deepening of the main search from the root position.
#pragma once
#include <cstdint>

#include "position/move.h"

constexpr int32_t ROOT_FIRST_ITERATION = 12;  // quarter plies of the first iteration (3 plies)

extern int32_t first_search_flag;  // 1 at program start: the first root search empties the lines

// Searches the game's position (root_position, copied to main_search_thread)
// for `side` to move in iterations of 3, 4, 5 ... plies while 4 x plies <=
// max_depth (quarter plies), until the limit, an abort, or a stable best move.
// Pre: search_control's stop cleared, its start tick and time limit set, the
// root position's material up to date. Prints the final "info" lines (when
// info_output is set), appends one line to the game log, leaves the chosen move
// in main_search_thread.pv_table[0][0] (from = MOVE_NONE when none) and returns
// its score for `side` (-99999999 when none).
int32_t root_search(int side, int32_t max_depth);

// Meets the preconditions of root_search: sets the time limit, clears the stop signal, brings
// the root position's material up to date and starts the clock, in that order.
void begin_root_search(int32_t time_limit_ms);


// True when `best` made more than 80 % of the improvements counted in the
// root-move statistics (never when none were counted).
bool best_move_is_stable(const Move& best);
