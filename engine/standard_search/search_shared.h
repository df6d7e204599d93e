// What the threads of one standard-mode search share: the table, the stop signal,
// the node counters (one cache line each) and the pawn's worth.
#pragma once
#include <atomic>
#include <cstdint>

#include "search/clock.h"
#include "search/control.h"
#include "standard_search/search_options.h"
#include "standard_search/transposition_table.h"

struct SearchShared {
  // The engine's one table; a tool that runs independent searches side by side
  // gives each its own.
  TranspositionTable* table = &standard_table;
  bool silent = false;  // no "info" lines: for callers that want only the value
  std::atomic<bool> stop{false};
  int pawn = 100;     // piece_value[FU] when the search started
  int threads = 1;    // searchers running
  int best_move_changes = 0;  // the main thread's count, decayed every iteration
  struct alignas(64) Counter {
    std::atomic<uint64_t> nodes{0};
  };
  Counter counters[MAX_SEARCH_THREADS];

  bool stopped() const { return stop.load(std::memory_order_relaxed); }
  void request_stop() { stop.store(true, std::memory_order_relaxed); }
  uint64_t total_nodes() const {
    uint64_t sum = 0;
    for (int i = 0; i < threads; ++i) sum += counters[i].nodes.load(std::memory_order_relaxed);
    return sum;
  }
  // Milliseconds since the search's clock started (search_control.start_tick).
  int64_t elapsed_ms() const {
    return static_cast<int64_t>(tick_count() - static_cast<uint32_t>(search_control.start_tick));
  }
};
