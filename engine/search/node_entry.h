// Steps shared by the entry of every search node.
#pragma once
#include <cstdint>

#include "eval/incremental.h"
#include "movegen/attacks.h"
#include "movegen/geometry.h"
#include "position/position.h"
#include "search/clock.h"
#include "search/control.h"
#include "search/ply_state.h"

// True when the time budget (or the node limit) is spent; sets search_abort then.
inline bool search_time_out() {
  if (node_limit > 0 && node_count >= node_limit) {
    search_abort.store(1, std::memory_order_relaxed);
    return true;
  }
  const uint32_t elapsed = tick_count() - static_cast<uint32_t>(search_start_tick);
  if (elapsed > static_cast<uint32_t>(time_limit_ms.load(std::memory_order_relaxed))) {
    search_abort.store(1, std::memory_order_relaxed);
    return true;
  }
  return false;
}

inline bool search_aborted() { return search_abort.load(std::memory_order_relaxed) != 0; }

// Counts a node at `ply`; wraps instead of overflowing on very long searches.
inline void count_node(int32_t ply) {
  node_count = static_cast<int32_t>(static_cast<uint32_t>(node_count) + 1u);
  if (ply > selective_depth) selective_depth = ply;
}

// Evaluation of the root position for `side` at `ply` (x 32), from the
// evaluation state of ply and the move that led here; fills slot ply + 1.
inline int32_t evaluate_at_ply(int side, int ply) {
  return evaluate_incremental(side, root_position, position_stack[ply - 1], current_moves[ply - 1],
                              eval_stack[ply], &eval_stack[ply + 1], ply_features_b[ply],
                              ply_features_w[ply], ply_feature_counts[ply],
                              ply_features_b[ply + 1], ply_features_w[ply + 1],
                              &ply_feature_counts[ply + 1], ply_pair_views[ply],
                              &ply_pair_views[ply + 1]);
}

// True when the move m just made by `side` on the root position left its own
// king attacked. Only board moves with `from` or `to` on a line through the
// king are tested; drops never are.
inline bool leaves_king_attacked(int side, const Move& m) {
  if (m.from < 0) return false;
  const Position& pos = root_position;
  const int k = pos.king_square[side];
  return (line_relation[side][m.to][k] != 0 || line_relation[side][m.from][k] != 0) &&
         find_attacker(side, pos, k) != -1;
}
