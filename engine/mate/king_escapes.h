// A quick "not mate" for the attacker's checks: the defender's king's free squares are
// found once before the checks (king_free_squares, evasion_moves.h), and a check that
// cannot take away one of them leaves the king a step, with no move made and no answer
// looked for.
#pragma once
#include "movegen/square_set.h"
#include "position/position.h"

// True when, after the move `m` of `mover` in `p`, the enemy king still has a square of
// `free` (king_free_squares of the enemy, read before the move): one the move neither
// lands on, nor reaches with its piece (as after the move), nor could open a line to
// through the square it leaves. A line is taken as open and a slider's reach as unblocked,
// so that true is never wrong.
bool keeps_free_square(int mover, const Position& p, const Move& m, const SquareSet& free);
