// The game as the front end knows it: its position and the number of moves played.
// The "position" command and the think step write them while no search runs; a
// search copies the position when it starts.
#pragma once
#include <cstdint>
#include <vector>

#include "position/position.h"

// The position after the game's moves; side to move = game_ply % 2.
extern Position root_position;
extern int32_t game_ply;

// The positions the game passed through before root_position, oldest first, as the
// "position" command replayed them (empty for a position given without moves). The
// standard mode's search reads them for repetitions.
extern std::vector<Position> game_history;
