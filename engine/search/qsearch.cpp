#include "search/qsearch.h"

#include <cstdlib>

#include "eval/move_value.h"
#include "eval/weights.h"
#include "movegen/captures.h"
#include "movegen/check.h"
#include "movegen/evasions.h"
#include "movegen/exchange.h"
#include "position/make_move.h"
#include "search/node_entry.h"
#include "search/ordering.h"
#include "search/scores.h"
#include "search/search_tuning.h"

namespace {
constexpr int32_t QSEARCH_MAX_PLY = 32;      // deeper nodes only evaluate
constexpr int32_t EVASION_PLIES = 4;         // checks answered by evasions below this qdepth
constexpr int32_t LOSING_PENALTY = 300000;   // ordering penalty of a losing exchange
constexpr int32_t SKIP_BELOW = -100000;      // moves ordered below this are not searched

// Order scores from exchange values: a losing evasion keeps its loss below the
// penalty, a losing capture gets the bare penalty. Kept out of qsearch so that the
// shared attacker lists never sit in the frames of the recursion.
[[gnu::noinline]] void order_by_exchange(int side, const Position& pos, Move* list, int n,
                                         bool evasions) {
  ExchangeSquares exchanges(pos);
  for (int i = 0; i < n; ++i) {
    const int32_t s = exchanges.value(side, list[i]);
    list[i].order_score = s >= 0 ? s : evasions ? s - LOSING_PENALTY : -LOSING_PENALTY;
  }
}
}  // namespace

int32_t qsearch(SearchThread& t, int side, int32_t alpha, int32_t beta, int32_t ply,
                int32_t qdepth) {
  Position& pos = t.position;
  PlyRecord& here = t.plies[ply];
  // 1. Time check.
  if (search_time_out(t)) return ABORT_SCORE;
  // 2. The previous move captured this side's king.
  if (std::abs(pos.board[pos.king_square[side]]) != OU) return KING_LOST_SCORE;
  // 3. Static evaluation.
  const int32_t e = evaluate_at_ply(t, side, ply);
  count_node(t, ply);
  const int32_t stand = e / 32;
  // 4. Depth limit.
  if (ply > QSEARCH_MAX_PLY) return stand;
  // 5. Generate and score.
  Move* list = here.moves;
  int n;
  if (here.in_check && qdepth < EVASION_PLIES) {
    n = generate_evasions(side, pos, list);
    if (n == 0) return QSEARCH_MATED_SCORE;
    order_by_exchange(side, pos, list, n, true);
  } else {
    if (stand > alpha) {
      t.pv_table[ply][0].from = MOVE_NONE;
      if (stand >= beta) return stand;
      alpha = stand;
    }
    n = generate_captures(side, pos, list);
    if (n == 0) return stand;
    order_by_exchange(side, pos, list, n, false);
  }
  // 6. The two best first.
  select_two_best(list, n);
  // 7.
  here.position = pos;
  const int chk = here.in_check;
  // 8. Move loop.
  for (int i = 0; i < n; ++i) {
    if (i == 2) sort_moves(list + 2, n - 2, t.sort_buffer);
    const Move& m = list[i];
    // Losing exchanges are never searched (gives_check has no side effect,
    // so it is asked only for the moves that survive this test).
    if (m.order_score < SKIP_BELOW) continue;
    const int g = gives_check(side, pos, m);
    if (!chk && !g && estimate_move_value(e, pos, m) / 32 <= alpha - qsearch_futility_margin)
      continue;
    make_move(side, pos, m);
    here.current_move = m;
    t.plies[ply + 1].in_check = static_cast<int8_t>(g);
    if (leaves_king_attacked(pos, side, m)) {
      pos = here.position;
      continue;
    }
    const int32_t v = -qsearch(t, 1 - side, -beta, -alpha, ply + 1, qdepth + 1);
    pos = here.position;
    if (search_aborted()) return ABORT_SCORE;
    if (v > alpha) {
      if (v >= beta) return v;
      alpha = v;
    }
  }
  // 9.
  return alpha;
}
