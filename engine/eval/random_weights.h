// Deterministic pseudo-random weights of small magnitude (-64..63), for tests
// and `muravo-tools make-fv --random`. Every weight is a pure function of the
// seed and its index, so a file writer and an in-memory fill agree without
// holding a second copy of the tables.
#pragma once
#include <cstdint>

#include "position/position.h"

// Element triangle_index (a x (a + 1) / 2 + b, b <= a) of king square `king`'s pair triangle.
int16_t random_pair_weight(uint64_t seed, int king, int32_t triangle_index);
// Element `index` of the two-king section, in file order.
int16_t random_two_king_weight(uint64_t seed, int32_t index);

// Builds king_area_cells and fills every pattern slot of the owned block
// (writable_weights) with a random key (which no box is expected to hash to)
// and a random value.
void fill_random_king_area(uint64_t seed);

// Fills all three tables of the owned block as loading a `make-fv --random
// seed` file would (without the planted king-area entries) and sets
// eval_loaded to 1.
void fill_random_weights(uint64_t seed);

// Stores the box keys of both kings of `p` in their slots with non-zero values
// derived from the keys, so that king_area_value(p) finds them.
void plant_king_area_entries(const Position& p);
