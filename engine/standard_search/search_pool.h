// The standard mode's search threads: one Searcher per thread (USI option Threads),
// all on the shared table (lazy SMP). The calling thread runs the main searcher,
// which keeps the clock, stops the others and reports; the best move is its own.
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "standard_search/searcher.h"

struct SearchOutcome {
  Move best;     // MOVE_NONE when the root has no legal move
  Move ponder;   // the expected reply, or MOVE_NONE
  int score = 0;  // for the root side
  int depth = 0;
};

class SearchPool {
 public:
  // Searches `job` with search_options.threads threads under search_control's limits
  // (start tick, time, iteration time, nodes, stop) and prints "info" lines.
  SearchOutcome search(const SearchJob& job);
  // The main thread's root moves as the last search left them: the MultiPV lines first.
  const std::vector<RootMove>& lines() const { return searchers_[0]->root_moves(); }
  // The last search's nodes, all threads.
  uint64_t nodes() const { return shared_.total_nodes(); }
  // Prints the "info" line of `line` searched to `depth`, with the last search's nodes,
  // time and table use: the last word on the move played.
  void print_line(const RootMove& line, int depth) const;
  // Allocates the table and the searchers for the options in force (done by the
  // first search otherwise).
  void prepare();
  // Forgets what the searchers learnt (histories, counter moves) and empties the table.
  void new_game();


 private:
  void resize(int threads);

  SearchShared shared_;
  std::vector<std::unique_ptr<Searcher>> searchers_;
};

extern SearchPool search_pool;
