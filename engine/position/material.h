// The material balance of a position, counted from scratch.
#pragma once
#include <cstdint>

#include "position/position.h"

// Sum of piece_value over the board plus (BLACK's - WHITE's count) x piece_value
// of each hand type; positive when BLACK is ahead. Does not change `p`.
int32_t compute_material(const Position& p);
