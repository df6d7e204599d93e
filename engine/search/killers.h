// Killer moves: per ply, the two latest moves that cut off without giving
// check or promoting, being quiet or losing material by exchange.
#pragma once
#include <cstdint>

#include "position/move.h"
#include "search/ply_state.h"

// killer_moves[0][ply] is the first (latest) killer, killer_moves[1][ply] the second.
extern Move killer_moves[2][MAX_PLY];

// Empties both killers of every ply (from = MOVE_NONE, order_score = -99999999).
void clear_killers();

// Records m, which cut off at `ply` with `score`, as the first killer; the old
// first killer becomes the second, unless m is that killer again, in which
// case the second killer is erased instead.
void update_killers(int ply, const Move& m, int32_t score);
