// The attacker's moves for the mate solver: every legal check.
#pragma once
#include "position/position.h"

// Legal checking moves of `side` against the enemy king: board moves in every form the
// rules allow (non-promoting forms included), by origin square ascending, then drops by
// type FU..HI. A pawn drop that leaves no answer (pawn-drop mate) is illegal and left
// out. `list` holds MATE_MOVES_CAPACITY records (evasion_moves.h); returns the count.
// The board is changed during the call and restored.
int generate_checks(int side, Position& p, Move* list);
