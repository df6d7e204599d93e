#include "search/search.h"

#include <cstdlib>
#include <cstring>

#include "eval/evaluate.h"
#include "eval/king_area.h"
#include "eval/move_value.h"
#include "eval/weights.h"
#include "movegen/check.h"
#include "movegen/evasions.h"
#include "movegen/moves.h"
#include "position/make_move.h"
#include "search/node_entry.h"
#include "search/ordering.h"
#include "search/root_report.h"
#include "search/scores.h"
#include "search/search_tuning.h"
#include "search/tt.h"

namespace {
constexpr int32_t ONE_PLY = 4;
constexpr int32_t CHECK_EXTENSION_PLY_LIMIT = 16;
constexpr int32_t PV_EXTENSION_SCORE = 100000;   // slot 0 above this gets half a ply more
constexpr int32_t REDUCTION_EXEMPT_SCORE = 90000;

// 3. Repetition along the line: the same board at an earlier ply of the same
// side to move. Returns 0 to go on, else the score of the node.
int32_t repetition_score(const SearchThread& t, int side, int32_t ply, uint64_t board_key) {
  if (ply < 2) return 0;
  const int8_t* hand = t.position.hands + 7 * side;
  int repetitions = 0;
  for (int32_t p = ply - 2; p >= 0; p -= 2) {
    if (t.key_history[p] != board_key) continue;
    const int8_t* then = t.plies[p].position.hands + 7 * side;
    bool more = false, fewer = false;
    for (int k = 0; k < 7; ++k) {
      if (hand[k] > then[k]) more = true;
      if (hand[k] < then[k]) fewer = true;
    }
    if (!more && !fewer)
      ++repetitions;
    else if (!fewer)
      return REPETITION_VALUE;  // the same board with more in hand
    else if (!more)
      return -REPETITION_VALUE;
  }
  return repetitions >= 2 ? -REPETITION_VALUE : 0;
}

// 15.4 Late-move reduction from the move's success rate.
int32_t reduction_for(const Position& pos, int side, const Move& m, bool null_window) {
  const int32_t h = history_index(side, pos, m);
  const int32_t a = history_good[h] + 1;
  const int32_t b = 8 * history_tried[h] + 16;
  if (null_window) {
    if (reduction_ratio_1 * a < b) return 8;
    if (reduction_ratio_2 * a < b) return 6;
    if (reduction_ratio_3 * a < b) return 4;
    if (reduction_ratio_4 * a < b) return 2;
    return 0;
  }
  if (reduction_ratio_pv_1 * a < b) return 6;
  if (reduction_ratio_pv_2 * a < b) return 4;
  if (reduction_ratio_pv_3 * a < b) return 2;
  return 0;
}
}  // namespace

int32_t search(SearchThread& t, int side, int32_t alpha, int32_t beta, int32_t depth, int32_t ply,
               int32_t no_null) {
  Position& pos = t.position;
  PlyRecord& here = t.plies[ply];
  PlyRecord& next = t.plies[ply + 1];
  const int32_t alpha0 = alpha;
  // 1. Time check.
  if (search_time_out(t)) return ABORT_SCORE;
  // 2. The previous move captured this side's king.
  if (std::abs(pos.board[pos.king_square[side]]) != OU) return KING_LOST_SCORE;
  // 3. Repetition and hand dominance along the line.
  const uint64_t board_key = pos.board_key;
  if (const int32_t r = repetition_score(t, side, ply, board_key)) return r;
  // 4.
  t.key_history[ply] = board_key;
  // 5. Mate-distance window.
  const int32_t lo = ply - MATED_BASE;
  if (alpha < lo) {
    alpha = lo;
    if (lo >= beta) {
      here.current_move.from = MOVE_NONE;
      return lo;
    }
  } else {
    const int32_t hi = MATE_CEILING - ply;
    if (hi <= alpha) return hi;
  }
  // 6. Horizon; past the last ply the per-ply state can hold, every node is one.
  if ((here.in_check == 0 && depth < ONE_PLY) || ply >= SEARCH_HORIZON_PLY)
    return qsearch(t, side, alpha, beta, ply, 0);
  // 7.
  count_node(t, ply);
  const uint64_t key = position_key(pos);
  // 8. Transposition table.
  Move hm1, hm2;
  int32_t tt_value;
  if (tt_probe(key, side, alpha, beta, depth, &hm1, &hm2, &tt_value)) return tt_value;
  // 9. The root computes its own check flag and evaluation.
  if (ply == 0) {
    here.in_check = find_attacker(side, pos, pos.king_square[side]) != -1 ? 1 : 0;
    // Only record 1's state is the base of the children's updates; record 0 keeps the
    // score alone.
    EvalState& root_eval = next.eval;
    root_eval.score = evaluate_full(pos, root_eval.b, root_eval.w,
                                    &root_eval.count, &root_eval.views) +
                      king_area_value(pos);
    here.eval.score = root_eval.score;
  }
  // 10.
  bool evaluated = false;
  int32_t e = 0;
  const int chk = here.in_check;
  // 11. Null move (never at the root, whose window is never null).
  if (chk == 0 && depth >= 8 && (no_null & 1) == 0 && beta == alpha + 1 && ply > 0) {
    e = evaluate_at_ply(t, side, ply);
    evaluated = true;
    if (e / 32 >= beta) {
      const int32_t r = depth >= 28 ? depth - 16 : depth - 12;
      next.in_check = 0;
      here.current_move.from = MOVE_NONE;
      here.position = pos;
      const int32_t v = -search(t, 1 - side, -beta, 1 - beta, r, ply + 1, 1);
      if (search_aborted()) return ABORT_SCORE;
      if (v >= beta) {
        if (r < ONE_PLY) tt_store(key, side, v, alpha0, beta, depth, Move{});
        return v;
      }
    }
  }
  // 12. Generate.
  Move* list = here.moves;
  const int n = chk ? generate_evasions(side, pos, list) : generate_moves(side, pos, list);
  const PlyRecord* parent = ply > 0 ? &t.plies[ply - 1] : nullptr;
  if (n == 0)
    return parent && parent->current_move.from == -FU ? PAWN_DROP_MATE_SCORE : NO_MOVE_SCORE;
  // 13. Score and order.
  const int32_t previous_index =
      parent ? history_index(1 - side, parent->position, parent->current_move) : 0;
  Move counter;
  if (ply > 0) counter = counter_moves[previous_index];
  if (!score_moves(t, side, ply, n, hm1, hm2, counter)) return KING_CAPTURE_SCORE;
  // 14. Prepare the loop.
  bool first = true;
  int32_t best = alpha - 1;
  int best_index = -1;
  if (!evaluated) {
    e = ply == 0 ? here.eval.score : evaluate_at_ply(t, side, ply);
  }
  here.position = pos;
  const bool null_window = beta == alpha0 + 1;
  // 15. Move loop.
  for (int i = 0; i < n; ++i) {
    // 15.1
    if (i == 2) {
      complete_scores(t, side, ply, list + 2, n - 2);
      sort_moves(list + 2, n - 2, t.sort_buffer);
    }
    const Move& m = list[i];
    // 15.2
    const int g = gives_check(side, pos, m);
    next.in_check = static_cast<int8_t>(g);
    // 15.3 New depth and extensions.
    int32_t d = depth - ONE_PLY;
    int32_t reduction = 0;
    if (chk && ply < CHECK_EXTENSION_PLY_LIMIT)
      d = depth;
    else if (!chk && i == 0 && m.order_score > PV_EXTENSION_SCORE)
      d = depth - 2;
    // 15.4 Late-move reduction.
    if (d >= ONE_PLY && !first && !chk && m.tactical == 0 && m.promote == 0 &&
        m.order_score <= REDUCTION_EXEMPT_SCORE) {
      reduction = reduction_for(pos, side, m, null_window);
      d -= reduction;
    }
    // 15.5 Pruning before the move (the estimate has no side effect, so it
    // is computed only where the futility test needs it).
    if (!chk && !g) {
      if (d < 12) {
        const int32_t threshold = d >= 8   ? alpha - futility_margin_1
                                  : d >= 4 ? alpha - futility_margin_2
                                           : alpha;
        if (estimate_move_value(e, pos, m) / 32 <= threshold) continue;
      }
      if (m.tactical == 0 && m.promote == 0 && null_window && d < 8 && m.see_value < 0) continue;
    }
    // 15.6
    make_move(side, pos, m);
    // 15.7 Pruning after the move.
    if (!chk && !g) {
      const int32_t u = -(evaluate_incremental(1 - side, pos, here.position, m, next.eval,
                                               &t.plies[ply + 2].eval, t.eval_cache) /
                          32);
      if ((d < 4 && u <= alpha) || (d < 8 && u <= alpha - futility_margin_1) ||
          (d < 12 && u <= alpha - futility_margin_2)) {
        pos = here.position;
        continue;
      }
    }
    // 15.8 Legality.
    if (leaves_king_attacked(pos, side, m)) {
      pos = here.position;
      continue;
    }
    // 15.9
    here.current_move = m;
    // 15.10 Search: full window first, then null windows with re-searches.
    int32_t v;
    if (first) {
      v = -search(t, 1 - side, -beta, -alpha, d, ply + 1, no_null);
      first = false;
    } else {
      v = -search(t, 1 - side, -alpha - 1, -alpha, d, ply + 1, no_null);
      if (v > alpha && reduction != 0) {
        d = depth - ONE_PLY;
        v = -search(t, 1 - side, -alpha - 1, -alpha, d, ply + 1, 1);
      }
      if (v > alpha && beta != alpha + 1) v = -search(t, 1 - side, -beta, -alpha, d, ply + 1, 1);
    }
    // 15.11
    pos = here.position;
    if (search_aborted()) return ABORT_SCORE;
    // 15.12 Beta cutoff.
    if (v >= beta) {
      record_cutoff(here, side, m, i, chk, g, depth, previous_index, v);
      tt_store(key, side, v, alpha0, beta, depth, m);
      return v;
    }
    // 15.13 New best: the move and the child's line behind it.
    if (v > alpha) {
      best_index = i;
      best = alpha = v;
      Move* row = t.pv_table[ply];
      Move* child_row = t.pv_table[ply + 1];
      row[0] = m;
      if (ply + 1 < PV_LINE_LENGTH)
        std::memcpy(&row[1], &child_row[0],
                    sizeof(Move) * static_cast<size_t>(PV_LINE_LENGTH - 1 - ply));
      child_row[0].from = MOVE_NONE;
      if (ply == 0) report_root_move(t, m, v);
    }
  }
  // 16. A fail-low node stores nothing.
  if (best_index >= 0) {
    if (!chk) history_update(side, here.position, list, list[best_index], depth, n);
    if (alpha != alpha0) tt_store(key, side, best, alpha0, beta, depth, list[best_index]);
  }
  return best;
}
