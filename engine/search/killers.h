// Killer moves: per ply, the two latest moves that cut off without giving
// check or promoting, being quiet or losing material by exchange. They live in
// the ply records (PlyRecord::killers).
#pragma once
#include <cstdint>

#include "position/move.h"
#include "search/search_thread.h"

// Empties both killers of every ply of t (from = MOVE_NONE, order_score = -99999999).
void clear_killers(SearchThread& t);

// Records m, which cut off at the ply of `here` with `score`, as its first
// killer; the old first killer becomes the second, unless m is that killer
// again, in which case the second killer is erased instead.
void update_killers(PlyRecord& here, const Move& m, int32_t score);
