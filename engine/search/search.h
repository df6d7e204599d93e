// The main search: principal-variation alpha-beta with a transposition
// table, null move, extensions, history reductions and futility pruning.
#pragma once
#include <cstdint>

#include "search/qsearch.h"

// Score of t's position for `side` to move at distance `ply` from the root,
// with the window (alpha, beta) and `depth` quarter plies to go; bit 0 of
// no_null forbids the null move here. Pre for ply >= 1: t's record ply - 1
// holds the parent's position and the move made, record ply the check flag and
// the parent's evaluation state, key_history[0..ply-1] the board keys of the
// line. Nodes at SEARCH_HORIZON_PLY or deeper are quiescence nodes. t's
// position is unchanged on return; after an abort the result is ABORT_SCORE.
// At ply 0 every new best move is reported.
int32_t search(SearchThread& t, int side, int32_t alpha, int32_t beta, int32_t depth, int32_t ply,
               int32_t no_null);
