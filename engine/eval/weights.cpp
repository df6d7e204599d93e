/*
 * Defines the table pointers, null until a block is installed, and refuses to compile on a
 * big-endian target.
 */
#include "eval/weights.h"

#include <bit>


static_assert(std::endian::native == std::endian::little,
              "the tables are fv.bin's bytes as they stand");

const int16_t* piece_pair_weights = nullptr;
const int16_t (*two_king_weights)[81][TWO_KING_FEATURES] = nullptr;
const KingAreaEntry* king_area_table = nullptr;
int32_t king_area_in_use = 1;
int32_t eval_loaded = 0;
