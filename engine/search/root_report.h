// Reports of new best root moves while an iteration runs.
#pragma once
#include <cstdint>

#include "position/move.h"
#include "search/search_thread.h"

extern int32_t root_score;      // best score of the running iteration (-99999999: none yet)
extern Move root_best_move;     // its move, as it stood in the pv table's row 0
extern int32_t iteration_depth; // plies of the running (or last) iteration

// Called by the search on t at ply 0 when m, with score v, raised alpha and has
// just been put in t.pv_table[0][0] with the child's line behind it: keeps m
// and v as the iteration's best, prints an "info" line with the line in CSA
// text (when info_output is set), and from 5 plies on counts m in the
// root-move statistics.
void report_root_move(const SearchThread& t, const Move& m, int32_t v);
