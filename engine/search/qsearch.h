// Quiescence search: stand pat or captures (evasions in its first four plies
// when in check) until the position is quiet.
#pragma once
#include <cstdint>

#include "search/search_thread.h"

// Score of t's position for `side` at distance `ply` from the root, with the
// window (alpha, beta); qdepth counts the quiescence plies taken. Pre: t's
// record ply - 1 holds the parent's position and the move made, record ply the
// parent's evaluation state and the check flag; ply is below MAX_PLY - 1. t's
// position is unchanged on return; after an abort the result is ABORT_SCORE.
int32_t qsearch(SearchThread& t, int side, int32_t alpha, int32_t beta, int32_t ply,
                int32_t qdepth);
