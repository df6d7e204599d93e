// The game as the front end knows it: its position and the number of moves played.
// The "position" command and the think step write them while no search runs; a
// search copies the position when it starts.
#pragma once
#include <cstdint>

#include "position/position.h"

// The position after the game's moves; side to move = game_ply % 2.
extern Position root_position;
extern int32_t game_ply;
