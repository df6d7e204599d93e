/*
 * Follows captures with a negamax alpha-beta search and returns the position where the best line
 * stops. Each call values its position for the side to move; the caller negates that value but
 * passes the leaf up unchanged.
 */
#include "tools/learn/quiet_leaf.h"

#include "movegen/captures.h"
#include "movegen/exchange.h"
#include "movegen/legal.h"
#include "position/make_move.h"
#include "position/move.h"
#include "tools/learn/labelled_games.h"

namespace {
struct Line {
  int32_t value;  // material for the side to move
  QuietLeaf leaf;
};

Line search(Position& p, int side, int32_t alpha, int32_t beta, int ply, int max_plies) {
  Line best{side == BLACK ? p.material : -p.material, QuietLeaf{p, side, ply}};
  if (ply >= max_plies || side_in_check(side, p)) return best;
  if (best.value >= beta) return best;
  if (best.value > alpha) alpha = best.value;
  Move list[MAX_MOVES];
  const int n = generate_captures(side, p, list);
  int order[MAX_MOVES];
  int gain[MAX_MOVES];
  int kept = 0;
  for (int i = 0; i < n; ++i) {
    gain[i] = static_exchange(side, p, list[i]);
    if (gain[i] < 0) continue;
    // Insertion sort by exchange gain, highest first, so that cutoffs tend to come early: gains
    // 40, 90, 0 give the order 1, 0, 2.
    int j = kept++;
    for (; j > 0 && gain[order[j - 1]] < gain[i]; --j) order[j] = order[j - 1];
    order[j] = i;
  }
  const Position saved = p;
  for (int k = 0; k < kept; ++k) {
    const Move& m = list[order[k]];
    if (!leaves_king_safe(side, p, m, false)) continue;
    make_move(side, p, m);
    Line child = search(p, 1 - side, -beta, -alpha, ply + 1, max_plies);
    p = saved;
    child.value = -child.value;
    // Strictly greater, so an even trade does not replace stopping here, and of equal captures the
    // first one searched stays.
    if (child.value > best.value) {
      best = child;
      if (child.value > alpha) alpha = child.value;
      if (alpha >= beta) break;
    }
  }
  return best;
}
}  // namespace

QuietLeaf quiet_leaf(const Position& p, int side, int max_plies) {
  Position work = p;
  return search(work, side, -1000000, 1000000, 0, max_plies).leaf;
}
