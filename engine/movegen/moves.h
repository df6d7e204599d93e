// Every pseudo-legal move of one side: board moves, then drops.
//
// Capacity guard. The searches pass lists of MAX_MOVES (600) records. Legal shogi moves
// number at most 593, but pseudo-legal counts with both promotion forms can pass 600 in
// constructed positions (the standard material allows at most 320 board records and
// 7 x 79 drops: 873). So every generator takes a capacity: the three-argument form writes
// at most MAX_MOVES records, and the count returned never exceeds the capacity. A list
// that fits is complete and unchanged; one that would not fit keeps its first `capacity`
// records in generation order. Callers that need every move (the legal-move filter,
// perft) generate into MOVE_BUFFER_CAPACITY records, which the standard material never
// fills.
#pragma once
#include "position/position.h"

constexpr int MOVE_BUFFER_CAPACITY = 1024;

// Moves of `side`: origin square ascending, each piece's targets in table order (a plain
// move followed by its promoting twin where both exist), then drops by type FU..HI, each
// by ascending square. Pseudo-legal: may leave the own king attacked, may capture the
// enemy king, includes a mating pawn drop. Writes at most MAX_MOVES; returns the count.
int generate_moves(int side, const Position& p, Move* list);
// The same list, writing at most `capacity` records.
int generate_moves(int side, const Position& p, Move* list, int capacity);

