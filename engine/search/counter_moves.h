// Counter moves: for each previous move of the opponent (by its history
// index), the capture, killer or promotion with a non-negative exchange value
// that last cut off in reply to it.
#pragma once
#include <cstdint>

#include "position/move.h"
#include "search/history.h"

extern Move (&counter_moves)[HISTORY_SIZE];

// Empties the table (from = MOVE_NONE). Run by the game initialisation only.
void clear_counter_moves();
