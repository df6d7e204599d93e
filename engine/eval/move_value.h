// A cheap prediction of the evaluation after a move, for futility pruning.
#pragma once
#include <cstdint>

#include "position/move.h"
#include "position/position.h"

// What a king move is taken to gain, in material points.
constexpr int16_t king_move_margin = 440;

// score (the mover's evaluation of `p`, 1/32 units) + 32 x the material the
// move wins (capture, promotion, king_move_margin for a king move) + a
// positional estimate read from the pair weights of the changed features.
// Pre: `m` is a move of the side to move in `p`, the position before it.
int32_t estimate_move_value(int32_t score, const Position& p, const Move& m);

// The one pair weight that stands for a piece's worth in estimate_move_value:
// [king square][0 own, 1 enemy][piece type][square] is element 1477 x square
// + 2 x base of the king's 1476 x 1476 pair block (base: pair_base_own or
// pair_base_enemy of the type). A compact copy, so the estimate reads one
// small table instead of rows spread over the pair triangle.
extern int16_t move_worth[81][2][15][81];

// Rebuilds move_worth from the pair table; called whenever the weights change.
void derive_move_worth();
