// One thread of the standard mode's search: iterative deepening of a principal
// variation search with its own position, evaluation cache, histories and line;
// the transposition table is shared. Threads are started and stopped by the pool
// (search_pool.h); the main thread (id 0) also keeps the clock and reports.
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "eval/incremental.h"
#include "position/move.h"
#include "position/position.h"
#include "standard_search/game_rules.h"
#include "standard_search/move_histories.h"
#include "standard_search/search_shared.h"
#include "standard_search/values.h"

struct RootMove {
  Move move;
  int score = -VALUE_INFINITE;
  int previous_score = -VALUE_INFINITE;
  int selective_depth = 0;
  int depth = 0;         // the iteration that set score
  std::vector<Move> pv;  // starts with move
};

// What the pool hands every thread for one search.
struct SearchJob {
  Position root;
  int side = 0;
  int32_t game_ply = 0;
  int max_depth = MAX_SEARCH_PLY - 8;
  int multi_pv = 1;
  int draw_value = 0;  // for the root side, in score units
  std::vector<LineEntry> history;  // the game's positions before the root, oldest first
  std::vector<Move> root_moves;    // the legal moves at the root
  // Nodes between two looks at the clock and the limits: fewer for a small node budget.
  uint64_t poll_nodes = 1024;
};

class Searcher {
 public:
  Searcher(int id, SearchShared& shared);
  ~Searcher();
  Searcher(const Searcher&) = delete;
  Searcher& operator=(const Searcher&) = delete;

  // Runs the iterations of `job` until the pool stops or max_depth is done.
  void run(const SearchJob& job);
  void clear();  // forgets everything learnt (a new game)

  const std::vector<RootMove>& root_moves() const { return root_moves_; }
  int completed_depth() const { return completed_depth_; }

 private:
  struct Frame;
  template <bool PV>
  int search(int alpha, int beta, int depth, int ply, bool cut_node);
  template <bool PV>
  int qsearch(int alpha, int beta, int ply, int qdepth);
  int rules_at(int ply, int* alpha, int* beta);
  template <bool PV>
  int cut_before_moves(int ply, int depth, int alpha, int beta, int eval, bool improving, bool cut_node,
                       uint64_t key);
  bool futile(int ply, const Move& m, int depth, int lmr_depth, int alpha, bool quiet);
  void score_moves(int ply, Move* list, int n, uint16_t tt_move);
  void learn_from_cutoff(int ply, int depth, const Move& best, const Move* list, const int16_t* quiets,
                         int quiet_count, const int16_t* captures, int capture_count);
  void record_root_move(const Move& m, int v, int alpha, int move_count);
  int evaluate_node(int ply);
  Repetition repetition_at(int ply) const;
  // Makes `m` (MOVE_NONE: a null move, gives_check false) from ply's position into the
  // child's frame and the line.
  void enter_child(int ply, const Move& m, bool gives_check);
  int rule_value(Repetition r, int ply) const;
  // A node that tries every check, losing and late ones too, for a shorter mate.
  bool seeks_shorter_mate(int alpha, int ply) const;
  void iteration(int depth);
  void poll();
  void update_pv(int ply, const Move& m);
  void update_quiet_stats(int ply, const Move& best, int bonus);
  void update_continuation(int ply, int piece_to, int bonus);
  int quiet_score(int ply, const Move& m) const;
  Move* take_moves(int n);
  void report(int depth) const;
  // Main thread, between iterations: true when the next one should not start.
  bool time_to_stop(int depth);

  const int id_;
  SearchShared& pool_;
  std::atomic<uint64_t>& nodes_;
  std::unique_ptr<Frame[]> frames_;  // index ply + 2: plies -2 and -1 are sentinels
  std::unique_ptr<EvalCache> eval_cache_;
  std::unique_ptr<MoveHistories> histories_;
  std::unique_ptr<Move[]> move_arena_;
  int arena_top_ = 0;
  std::unique_ptr<Move[]> pv_;  // row ply: the line from ply; pv_length_[ply] its end
  int pv_length_[MAX_SEARCH_PLY + 1];
  std::vector<LineEntry> line_;  // game history, then the search line
  int line_base_ = 0;            // line_ index of the root
  const SearchJob* job_ = nullptr;
  std::vector<RootMove> root_moves_;
  std::vector<RootMove> completed_moves_;  // root_moves_ as the last whole iteration left them
  int pv_index_ = 0;
  int root_depth_ = 0;
  int completed_depth_ = 0;
  bool root_short_mate_ = false;  // the last whole iteration's best move mates soon
  int selective_depth_ = 0;
  int null_move_min_ply_ = 0;
  // The main thread's view of how settled the best move is.
  Move last_best_;
  int last_best_score_ = 0;
  uint64_t next_poll_ = 0;
};
