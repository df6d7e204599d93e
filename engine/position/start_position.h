// The start position of every game.
#pragma once
#include <cstdint>

#include "position/position.h"

// Board and hands of the standard initial position (keys and material not set).
extern const int8_t START_BOARD[81];

// Sets `p` to the start position: board, empty hands, king squares, keys, material.
void set_start_position(Position& p);
