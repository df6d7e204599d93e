// Move records for tests.
#pragma once
#include "position/move.h"

// A board move from `from` to `to` (piece byte and annotations zero).
Move board_move(int from, int to, bool promote = false);
// A drop of piece type `type` (FU..HI) on `to`.
Move drop_move(int type, int to);
