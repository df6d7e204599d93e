#include "search/root_search.h"

#include <cstdio>
#include <cstring>

#include "files/game_log.h"
#include "position/game_state.h"
#include "position/material.h"
#include "position/move_text.h"
#include "search/clock.h"
#include "search/control.h"
#include "search/line_text.h"
#include "search/ordering.h"
#include "search/root_report.h"
#include "search/scores.h"
#include "search/search.h"
#include "search/search_thread.h"
#include "search/standard_info.h"
#include "search/tt.h"

int32_t first_search_flag = 1;

namespace {
constexpr int32_t ITERATION_STEP = 4;
constexpr int SHIFTED_ROWS = 16;          // rows (and slots) kept between searches
constexpr int32_t STABILITY_MAX_DEPTH = 64;
constexpr int32_t STABILITY_MIN_PLIES = 10;
constexpr double STABLE_SHARE = 0.8;
constexpr int32_t USABLE_ABORTED_SCORE = -100000;
constexpr int32_t STATISTICS_RESET_PLIES = 4;

// 1. The first search of the run starts from empty lines; later ones keep
// each row's continuation two plies on (the moves already played).
void prepare_lines(Move (&pv_table)[MAX_PLY][PV_ROW_SLOTS]) {
  if (first_search_flag) {
    first_search_flag = 0;
    for (int row = 0; row < SHIFTED_ROWS; ++row)
      for (int slot = 0; slot < SHIFTED_ROWS; ++slot) pv_table[row][slot].from = MOVE_NONE;
    return;
  }
  for (int row = 0; row < SHIFTED_ROWS; ++row)
    std::memmove(&pv_table[row][0], &pv_table[row][2], sizeof(Move) * SHIFTED_ROWS);
}

uint32_t elapsed_ms() { return tick_count() - static_cast<uint32_t>(search_control.start_tick); }
}  // namespace

bool best_move_is_stable(const Move& best) {
  int32_t sum = 0, hits = 0;
  for (int k = 0; k < root_candidate_count; ++k) {
    sum += root_candidate_hits[k];
    if (same_move(root_candidates[k], best)) hits = root_candidate_hits[k];
  }
  if (sum == 0) return false;
  return static_cast<double>(hits) / static_cast<double>(sum) > STABLE_SHARE;
}

void begin_root_search(int32_t time_limit) {
  search_control.iteration_time_limit_ms = INT32_MAX;
  search_control.node_limit = 0;
  main_search_thread.selective_depth = 0;
  search_control.time_limit_ms = time_limit;
  search_control.stop = 0;
  root_position.material = compute_material(root_position);
  search_control.start_tick = static_cast<int32_t>(tick_count());
}

int32_t root_search(int side, int32_t max_depth) {
  SearchThread& t = main_search_thread;
  Move (&pv_table)[MAX_PLY][PV_ROW_SLOTS] = t.pv_table;
  // The search makes its moves on its own copy of the game's position.
  t.position = root_position;
  // 1-2. The root-move statistics are cleared by the first iteration (5.3),
  // before anything reads them.
  prepare_lines(pv_table);
  prepare_history();
  // 4.
  int32_t result = -INFINITE_SCORE;
  Move best;
  // 5. Iterations.
  for (int32_t q = ROOT_FIRST_ITERATION; q <= max_depth; q += ITERATION_STEP) {
    // An iteration that would start past its time limit could not end in time.
    if (q > ROOT_FIRST_ITERATION && elapsed_ms() > static_cast<uint32_t>(search_control.iteration_time_limit_ms.load(std::memory_order_relaxed)))
      break;
    // 5.1
    clear_killers(t);
    // 5.2 The previous best line is tried first.
    tt_seed_line(side, t.position, pv_table[0]);
    // 5.3
    iteration_depth = q / 4;
    if (iteration_depth <= STATISTICS_RESET_PLIES) clear_root_candidates();
    // 5.4
    root_score = -INFINITE_SCORE;
    t.plies[0].position = t.position;
    // 5.5
    const int32_t v = search(t, side, -INFINITE_SCORE, INFINITE_SCORE, q, 0, 0);
    // 5.6 An interrupted iteration counts only through a reported move.
    if (search_control.stop.load(std::memory_order_relaxed)) {
      if (root_score > USABLE_ABORTED_SCORE) {
        result = root_score;
        best = root_best_move;
      }
      break;
    }
    // 5.7
    result = v;
    best = pv_table[0][0];
    // 5.8
    if (max_depth < STABILITY_MAX_DEPTH && iteration_depth >= STABILITY_MIN_PLIES &&
        best_move_is_stable(best))
      break;
  }
  // 6. Line text: at most 32 moves, each followed by a blank.
  char line[1024];
  line_text(line, sizeof line, pv_table[0], PV_LINE_LENGTH, move_to_usi, ' ');
  // 7. Final report and statistics line, each line in one call so that no
  // other thread's output can split it.
  if (info_output && report_style == REPORT_STANDARD) {
    // After an interrupted iteration the row may hold another line than best's.
    const Move best_alone[2] = {best, Move{}};
    if (is_move(best))
      print_standard_info(t, iteration_depth, result, same_move(best, pv_table[0][0]) ? pv_table[0] : best_alone);
  } else if (info_output) {
    std::printf("info depth %d score cp %d nodes %d pv %s\n", iteration_depth, result, t.node_count, line);
    std::printf("time=%.3f  shash_hit=%d\n", elapsed_ms() * 0.001, shash_hit);
  }
  // 8. Game log, also when nothing is printed.
  char log_line[1100];
  std::snprintf(log_line, sizeof log_line, "%d:%d:%s", game_ply, result, line);
  append_game_log(log_line);
  // 9.
  pv_table[0][0] = best;
  return result;
}

