#include "search/root_report.h"

#include <cstdio>

#include "position/move_text.h"
#include "search/control.h"
#include "search/line_text.h"
#include "search/root_moves.h"
#include "search/scores.h"
#include "search/search_thread.h"
#include "search/standard_info.h"

int32_t root_score = -INFINITE_SCORE;
Move root_best_move;
int32_t iteration_depth = 0;

void report_root_move(const SearchThread& t, const Move& m, int32_t v) {
  constexpr int REPORTED_MOVES = 16;
  constexpr int STATISTICS_DEPTH = 5;
  // 1. Line text: at most 16 moves of at most 7 characters and a "-" each.
  char line[REPORTED_MOVES * 8 + 1];
  line_text(line, sizeof line, t.pv_table[0], REPORTED_MOVES, move_to_csa, '-');
  // 2.
  root_score = v;
  root_best_move = t.pv_table[0][0];
  // 3. One output line: "info depth ... nodes N info string LINE", written in
  // one call so that no other thread's output can split it.
  if (info_output && report_style == REPORT_STANDARD) {
    print_standard_info(t, iteration_depth, v, t.pv_table[0]);
  } else if (info_output) {
    std::printf("info depth %d score cp %d nodes %d info string %s\n", iteration_depth, v, t.node_count, line);
  }
  // 4.
  if (iteration_depth >= STATISTICS_DEPTH) record_root_candidate(m);
}
