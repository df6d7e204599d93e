// Checking a claimed mating line with the engine's own legality code.
#pragma once
#include <string>
#include <vector>

#include "position/position.h"

// Empty when `line` is a mate for `side` (to move in `p`) by the rules: every move is legal
// (any form the rules allow), every attacker move checks, the defender has no legal move
// at the end, and the last move is not a pawn drop. Otherwise what is wrong.
std::string mate_line_fault(const Position& p, int side, const std::vector<Move>& line);
