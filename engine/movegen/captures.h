// Every capturing board move of one side: the quiescence search's move source.
//
// Capacity: generate_captures writes at most MAX_MOVES records. No position with the
// standard material comes near that (each piece captures with at most 10 records); with a
// constructed board of more pieces the list stops at MAX_MOVES, in generation order.
#pragma once
#include "position/position.h"

// Captures of `side` by origin square ascending, each piece's targets in table order, a
// plain capture followed by its promoting twin where both exist. No drops, no quiet
// promotions; pseudo-legal (the enemy king may be captured). Returns the count.
int generate_captures(int side, const Position& p, Move* list);

