/*
 * Defines parallel global arrays of search data, sized by MAX_PLY except for the key history; the
 * integer ones start out zeroed.
 */
#include "search/ply_state.h"

Position position_stack[MAX_PLY];
Move current_moves[MAX_PLY];
int8_t in_check_flags[MAX_PLY];
Move move_lists[MAX_PLY][MAX_MOVES];
uint64_t key_history[KEY_HISTORY_SIZE];
int32_t eval_stack[MAX_PLY];
uint16_t ply_features_b[MAX_PLY][MAX_FEATURES];
uint16_t ply_features_w[MAX_PLY][MAX_FEATURES];
int32_t ply_feature_counts[MAX_PLY];
PairViews ply_pair_views[MAX_PLY];
Move pv_table[MAX_PLY][PV_ROW_SLOTS];
