// Per-ply search state shared by the main and the quiescence search, indexed
// by the distance from the root. A node at ply p reads slot p of the
// evaluation state and fills slot p + 1.
#pragma once
#include <cstdint>

#include "eval/evaluate.h"
#include "position/move.h"
#include "position/position.h"

constexpr int MAX_PLY = 48;           // capacity of every per-ply array
constexpr int KEY_HISTORY_SIZE = 64;  // capacity of key_history
constexpr int PV_ROW_SLOTS = 49;      // slots per pv_table row
constexpr int PV_LINE_LENGTH = 32;    // slots 0..31 of a row are ever filled

// Full-width nodes write per-ply state up to ply + 2, so the last ply that
// may make moves is MAX_PLY - 3; a node at SEARCH_HORIZON_PLY or beyond is
// handed to the quiescence search, which only evaluates there (ply > 32).
constexpr int SEARCH_HORIZON_PLY = MAX_PLY - 2;

extern Position position_stack[MAX_PLY];  // the position when ply p began its moves
extern Move current_moves[MAX_PLY];       // the move being searched at ply p
extern int8_t in_check_flags[MAX_PLY];    // 1 when the side to move at ply p is in check
extern Move move_lists[MAX_PLY][MAX_MOVES];
extern uint64_t key_history[KEY_HISTORY_SIZE];  // board keys of the current line

// Positional score and feature lists of each ply (see eval/incremental.h).
extern int32_t eval_stack[MAX_PLY];
extern uint16_t ply_features_b[MAX_PLY][MAX_FEATURES];
extern uint16_t ply_features_w[MAX_PLY][MAX_FEATURES];
extern int32_t ply_feature_counts[MAX_PLY];
extern PairViews ply_pair_views[MAX_PLY];  // pair term of each view, where known

// Principal variations: row p is the best line found from ply p; row 0 is the
// best line from the root. A line ends at its first MOVE_NONE.
extern Move pv_table[MAX_PLY][PV_ROW_SLOTS];
