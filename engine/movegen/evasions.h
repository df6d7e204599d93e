// Answers to a check: safe king moves, captures of the checker, and moves and drops
// onto the squares between a sliding checker and the king.
//
// Capacity: with any board, at most 8 king moves, 36 records per target square (10 step
// cells and 8 rays, each in at most two promotion forms) for the checker's square and at
// most 7 block squares, and 7 x 7 block drops: 345 records, so a MAX_MOVES list suffices.
#pragma once
#include "position/position.h"

// Upper bound of generate_evasions' count for any board (see above).
constexpr int EVASIONS_BOUND = 8 + 8 * 36 + 7 * 7;
static_assert(EVASIONS_BOUND <= MAX_MOVES);

// Evasions of `side` built around the first checker find_attacker reports: king moves
// (only to unattacked squares), captures of the checker, moves onto the block squares
// square by square, then drops onto them. Other records are pseudo-legal (pinned pieces,
// double check). Returns 0 when not in check or when no evasion exists. The king's
// cell is lifted during the call and restored.
int generate_evasions(int side, Position& p, Move* list);

// Every move of a non-king piece of `side` that ends on `target`, with the promotion forms
// the rules allow. Returns the number written.
int gen_moves_to(int side, const Position& p, int target, Move* out);

// Drops of `side` onto the `count` block squares (empty, ascending), by hand type FU..HI.
int gen_block_drops(int side, const Position& p, Move* out, const int8_t* block, int count);
