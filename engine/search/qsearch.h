// Quiescence search: stand pat or captures (evasions in its first four plies
// when in check) until the position is quiet.
#pragma once
#include <cstdint>

// Score of the root position for `side` at distance `ply` from the root,
// with the window (alpha, beta); qdepth counts the quiescence plies taken.
// Pre: position_stack[ply - 1] and current_moves[ply - 1] hold the parent's
// position and the move made, eval_stack[ply] and the feature lists of ply
// the parent's evaluation state, in_check_flags[ply] the check flag; ply is
// below MAX_PLY - 1. The root position is unchanged on return; after an
// abort the result is ABORT_SCORE.
int32_t qsearch(int side, int32_t alpha, int32_t beta, int32_t ply, int32_t qdepth);
