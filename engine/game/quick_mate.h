// The standard USI mode's mate search before the main search: a mate the
// solver proves on a small budget is played at once, since a depth-limited
// search can miss a mate that starts with a quiet check.
#pragma once
#include <cstdint>

#include "game/think_answer.h"

// Nodes of the mate search per "go" (USI option QuickMateNodes); 0 turns it off.
// Off by default: at 100 ms a move it cost more time than its mates won back
// (docs/matches/quick-mate-2026-12-16.md).
constexpr int32_t QUICK_MATE_DEFAULT_NODES = 0;
constexpr int32_t QUICK_MATE_MAX_NODES = 100000000;
extern int32_t quick_mate_nodes;

// Searches for a mate of `side`, to move in root_position, within
// quick_mate_nodes nodes and a tenth of the running "go"'s soft time budget
// (none while pondering), ending early on "stop". On a proof
// prints an "info ... score mate N pv ..." line, sets *answer (the first
// check, and the defender's reply as the ponder move) and returns true.
bool quick_mate(int side, ThinkAnswer* answer);
