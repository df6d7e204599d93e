// Root-move statistics: the distinct moves that became the best root move
// at iteration depths of 5 plies or more in the running root search, with how
// often each did. They bias the root's move order and decide the early stop.
#pragma once
#include <cstdint>

#include "position/move.h"

constexpr int MAX_ROOT_CANDIDATES = 48;

extern Move root_candidates[MAX_ROOT_CANDIDATES];
extern int32_t root_candidate_hits[MAX_ROOT_CANDIDATES];
extern int32_t root_candidate_count;

// Empties the statistics: count 0, all hits 0, every from = MOVE_NONE.
void clear_root_candidates();

// Counts one more improvement by m: adds a hit to its entry, or enters it
// with one hit. Once the table is full a new move is not entered: the share
// test only needs the leading moves, and nothing is written past the end.
void record_root_candidate(const Move& m);

// Ordering bonus of m at the root: 100 per recorded hit.
int32_t root_candidate_bonus(const Move& m);
