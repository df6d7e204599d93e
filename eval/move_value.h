// A cheap prediction of the evaluation after a move, for futility pruning.
#pragma once
#include <cstdint>

#include "position/move.h"
#include "position/position.h"

// score (the mover's evaluation of `p`, 1/32 units) + 32 x the material the
// move wins (capture, promotion, king_move_margin for a king move) + a
// positional estimate read from the pair weights of the changed features.
// Pre: `m` is a move of the side to move in `p`, the position before it.
int32_t estimate_move_value(int32_t score, const Position& p, const Move& m);
