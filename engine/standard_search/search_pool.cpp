/*
 * Runs one search over several threads and turns their results into a single move. Preparation, or
 * the start of a search, sizes the set of searchers; the calling thread then runs searcher 0 while
 * the others run beside it on the same job. They meet in the shared state and the table, and
 * results are compared only after every helper has been joined.
 */
#include "standard_search/search_pool.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <thread>

#include "position/piece.h"
#include "search/clock.h"
#include "search/control.h"
#include "standard_search/info_line.h"
#include "standard_search/search_options.h"
#include "standard_search/transposition_table.h"

SearchPool search_pool;

namespace {

// A move's score as far as one is known: that of the last iteration that reached it.
int shown_score(const RootMove& rm) {
  // A root move that failed to beat alpha has its score reset to -VALUE_INFINITE, so the previous
  // iteration's score stands in for it.
  if (rm.score != -VALUE_INFINITE) return rm.score;
  return rm.previous_score != -VALUE_INFINITE ? rm.previous_score : 0;
}
}  // namespace

void SearchPool::resize(int threads) {
  threads = std::clamp(threads, 1, MAX_SEARCH_THREADS);
  while (static_cast<int>(searchers_.size()) > threads) searchers_.pop_back();
  // A searcher's id equals its index and picks its node counter; removing only from the back keeps
  // this true.
  while (static_cast<int>(searchers_.size()) < threads)
    searchers_.push_back(std::make_unique<Searcher>(static_cast<int>(searchers_.size()), shared_));
}

void SearchPool::prepare() {
  standard_table.ensure_allocated();
  resize(search_options.threads);
}

void SearchPool::new_game() {
  for (auto& s : searchers_) s->clear();
  standard_table.clear();
}

SearchOutcome SearchPool::search(const SearchJob& job) {
  standard_table.ensure_allocated();
  standard_table.new_search();
  // The floor of 30 keeps margins and divisors derived from the pawn above zero.
  shared_.pawn = std::max(piece_value[FU], 30);
  resize(search_options.threads);
  shared_.threads = static_cast<int>(searchers_.size());
  shared_.stop.store(false, std::memory_order_relaxed);
  shared_.best_move_changes = 0;
  SearchOutcome outcome;
  if (job.root_moves.empty()) return outcome;

  std::vector<std::thread> helpers;
  for (size_t i = 1; i < searchers_.size(); ++i)
    helpers.emplace_back([this, i, &job] { searchers_[i]->run(job); });
  searchers_[0]->run(job);
  // Searcher 0 can finish without raising the stop flag, and the joins would then wait for helpers
  // still deepening.
  shared_.request_stop();
  for (std::thread& t : helpers) t.join();

  // The main thread's move, unless a helper finished a deeper iteration with a score
  // at least as good.
  const Searcher* chosen = searchers_[0].get();
  // From depth 11 and score 75, a helper at depth 12 with 80 takes over; one at 70 does not.
  for (const auto& s : searchers_)
    if (s->completed_depth() > chosen->completed_depth() && !s->root_moves().empty() &&
        s->root_moves()[0].score >= chosen->root_moves()[0].score)
      chosen = s.get();
  const RootMove& best = chosen->root_moves()[0];
  outcome.best = best.move;
  outcome.score = best.score;
  outcome.depth = chosen->completed_depth();
  // pv[0] is the move itself.
  if (best.pv.size() > 1) outcome.ponder = best.pv[1];
  // The last word on the move played, also when an iteration was cut short.
  print_line(best, outcome.depth);
  return outcome;
}

void SearchPool::print_line(const RootMove& line, int depth) const {
  depth = std::max(depth, 1);
  const std::string text = info_line(depth, std::max(line.selective_depth, depth), 0, shown_score(line), shared_.pawn,
                                     shared_.total_nodes(), shared_.elapsed_ms(), standard_table.hashfull(), line.pv);
  std::fputs(text.c_str(), stdout);
  std::fflush(stdout);
}
