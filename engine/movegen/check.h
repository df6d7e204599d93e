// Whether a move gives check, decided before the move is made.
#pragma once
#include "position/position.h"

// 1 when `m` by `side` leaves the enemy king attacked (directly by the moved piece or by
// a slider whose line the move opens), else 0. Exact whenever the enemy king is not
// attacked before the move. The board is changed during the call and restored.
int gives_check(int side, Position& p, const Move& m);
