/*
 * Storage for the game globals: ply starts at 0, history empty.
 */
#include "position/game_state.h"

Position root_position;
int32_t game_ply = 0;
std::vector<Position> game_history;
