// A mate at once: the check after which the defender has no legal answer.
#pragma once
#include "position/move.h"
#include "position/position.h"

// True when `side`, to move in `p` and not in check, mates with one move; *mate
// receives the first such check in generate_checks' order (a mating pawn drop is
// not legal and never counts). The board is changed during the call and restored.
bool mate_in_one(int side, Position& p, Move* mate);
