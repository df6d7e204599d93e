// Steps shared by the entry of every search node.
#pragma once
#include <cstdint>

#include "eval/incremental.h"
#include "movegen/attacks.h"
#include "movegen/geometry.h"
#include "position/position.h"
#include "search/clock.h"
#include "search/control.h"
#include "search/search_thread.h"

// True when the time budget (or t's node limit) is spent; sets search_control.stop then.
inline bool search_time_out(const SearchThread& t) {
  if (search_control.node_limit > 0 && t.node_count >= search_control.node_limit) {
    search_control.stop.store(1, std::memory_order_relaxed);
    return true;
  }
  const uint32_t elapsed = tick_count() - static_cast<uint32_t>(search_control.start_tick);
  if (elapsed > static_cast<uint32_t>(search_control.time_limit_ms.load(std::memory_order_relaxed))) {
    search_control.stop.store(1, std::memory_order_relaxed);
    return true;
  }
  return false;
}

inline bool search_aborted() { return search_control.stop.load(std::memory_order_relaxed) != 0; }

// Counts a node at `ply`; wraps instead of overflowing on very long searches.
inline void count_node(SearchThread& t, int32_t ply) {
  t.node_count = static_cast<int32_t>(static_cast<uint32_t>(t.node_count) + 1u);
  if (ply > t.selective_depth) t.selective_depth = ply;
}

// Evaluation of t's position for `side` at `ply` (x 32), from the evaluation
// state of ply and the move that led here; fills the state of ply + 1.
inline int32_t evaluate_at_ply(SearchThread& t, int side, int ply) {
  const PlyRecord& parent = t.plies[ply - 1];
  return evaluate_incremental(side, t.position, parent.position, parent.current_move,
                              t.plies[ply].eval, &t.plies[ply + 1].eval, t.eval_cache);
}

// True when the move m just made by `side` on `pos` left its own king
// attacked. Only board moves with `from` or `to` on a line through the king
// are tested; drops never are.
inline bool leaves_king_attacked(const Position& pos, int side, const Move& m) {
  if (m.from < 0) return false;
  const int k = pos.king_square[side];
  return (line_relation[side][m.to][k] != 0 || line_relation[side][m.from][k] != 0) &&
         find_attacker(side, pos, k) != -1;
}
