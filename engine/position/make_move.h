// Playing one move on a position.
#pragma once
#include "position/move.h"
#include "position/position.h"

// Plays `m` for `side` on `p`, updating board, hands, both keys, material and the
// mover's king square incrementally. Reads only from/to/promote of `m`. No
// legality test: `m` must be valid for `side` in `p`. Always returns 0.
int make_move(int side, Position& p, const Move& m);
