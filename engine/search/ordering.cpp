#include "search/ordering.h"

#include <cstring>
#include <initializer_list>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "movegen/attack_map.h"
#include "movegen/exchange.h"
#include "search/scores.h"
#include "search/search_thread.h"

namespace {
constexpr int32_t PV_MOVE_SCORE = 120000;
constexpr int32_t HASH_MOVE_1_SCORE = 13000;
constexpr int32_t HASH_MOVE_2_SCORE = 12000;
constexpr int32_t COUNTER_MOVE_SCORE = 10000;
constexpr int32_t TACTICAL_SCORE = 12000;
constexpr int32_t LOSING_PENALTY = 6000;
constexpr int32_t LOSING_KILLER_BONUS = 3000;
constexpr int32_t HISTORY_SCALE = 3000;

inline int32_t history_bonus(int32_t h) {
  return history_good[h] * HISTORY_SCALE / (history_tried[h] + 1);
}


// (score, index) ranks the way select_two_best picks: higher score, then earlier move.
struct Ranked {
  int32_t score;
  int index;
  bool beats(int32_t s, int i) const { return score > s || (score == s && index < i); }
};

// The origin and destination of up to eight moves, side by side: a move can equal one of
// them only if its own pair is among them.
class RememberedMoves {
 public:
  explicit RememberedMoves(std::initializer_list<const Move*> moves) {
    uint16_t pairs[8];
    int k = 0;
    for (const Move* m : moves) pairs[k++] = pair_of(*m);
    while (k < 8) pairs[k++] = pairs[0];
#if defined(__SSE2__)
    pairs_ = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pairs));
#else
    std::memcpy(pairs_, pairs, sizeof pairs);
#endif
  }
  bool may_match(const Move& m) const {
    const uint16_t mine = pair_of(m);
#if defined(__SSE2__)
    return _mm_movemask_epi8(_mm_cmpeq_epi16(pairs_, _mm_set1_epi16(static_cast<int16_t>(mine)))) != 0;
#else
    for (uint16_t p : pairs_)
      if (p == mine) return true;
    return false;
#endif
  }

 private:
  static uint16_t pair_of(const Move& m) {
    return static_cast<uint16_t>(static_cast<uint8_t>(m.from) | static_cast<uint8_t>(m.to) << 8);
  }
#if defined(__SSE2__)
  __m128i pairs_;
#else
  uint16_t pairs_[8];
#endif
};

// Moves list[best] to slot 0 and list[second] to slot 1 (second -1: none).
void place_two_best(Move* list, int best, int second) {
  if (best != 0) {
    std::swap(list[0], list[best]);
    if (second == 0) second = best;  // the swap carried it to the best move's old slot
  }
  if (second > 1) std::swap(list[1], list[second]);
}
}  // namespace

namespace {
template <bool ROOT>
bool score_moves_at(SearchThread& t, int side, int ply, int n, const Move& hm1, const Move& hm2,
                    const Move& cm) {
  const Position& pos = t.position;
  PlyRecord& here = t.plies[ply];
  const Move& pv_move = t.pv_table[ply][0];
  const Move& killer1 = here.killers[0];
  const Move& killer2 = here.killers[1];
  Move* list = here.moves;
  AttackMap& enemy = here.enemy_attacks;
  build_attack_map(1 - side, pos, enemy);
  ExchangeSquares exchanges(pos);
  // Only the two best moves are certain to be searched before the rest is sorted (most
  // nodes end sooner), so a quiet move whose exchange would have to be played out waits:
  // its value is found here only if its bound could place it among the two best, and
  // otherwise by complete_scores when the rest is sorted. The order is the same. A
  // waiting move has score_waits set, its waiting_bonus and, once placed below the two
  // best, its waiting_bound (position/move.h).
  int16_t deferred[MAX_MOVES];
  int deferred_count = 0;
  Ranked first{-INFINITE_SCORE, MAX_MOVES}, second{-INFINITE_SCORE, MAX_MOVES};
  auto rank = [&](int32_t score, int i) {
    if (!first.beats(score, i)) {
      second = first;
      first = {score, i};
    } else if (!second.beats(score, i)) {
      second = {score, i};
    }
  };
  // Most moves are none of the six remembered ones: one compare of origin and destination
  // against all six rules them out.
  const RememberedMoves remembered({&pv_move, &hm1, &hm2, &cm, &killer1, &killer2});
  for (int i = 0; i < n; ++i) {
    Move& m = list[i];
    // 1. A king capture ends the node.
    m.see_value = 0;
    m.score_waits = 0;
    const int target = pos.board[m.to];
    if (target == OU || target == -OU) return false;
    // 2. Previous best at this ply, hash moves; the counter move overrides.
    int32_t score = 0;
    bool killer = false;
    if (remembered.may_match(m)) {
      score = same_move(m, pv_move) ? PV_MOVE_SCORE
              : same_move(m, hm1)   ? HASH_MOVE_1_SCORE
              : same_move(m, hm2)   ? HASH_MOVE_2_SCORE
                                    : 0;
      if (same_move(m, cm)) score = COUNTER_MOVE_SCORE;
      killer = same_move(m, killer1) || same_move(m, killer2);
    }
    // 3. Root moves that were often best.
    if (ROOT) score += root_candidate_bonus(m);
    if (target == EMPTY && !killer) {
      // 4. Quiet path.
      m.tactical = 0;
      const int32_t bonus = history_bonus(history_index(side, pos, m));
      if (!ROOT && score == 0 && bonus >= 0 && bonus <= INT16_MAX) {
        waiting_bonus(m) = static_cast<int16_t>(bonus);
        m.score_waits = 1;
        deferred[deferred_count++] = static_cast<int16_t>(i);
        continue;
      }
      score += bonus;
      const int s = exchanges.value(side, m, enemy);
      m.see_value = static_cast<int16_t>(s);
      score += s;
    } else {
      // 5. Tactical path: captures and killers.
      const int s = exchanges.value(side, m, enemy);
      m.tactical = 1;
      m.see_value = static_cast<int16_t>(s);
      score += s + TACTICAL_SCORE;
      if (s < 0) {
        score -= LOSING_PENALTY;
        if (killer) score += LOSING_KILLER_BONUS;
        score += history_bonus(history_index(side, pos, m));
      }
    }
    // 6.
    m.order_score = score;
    rank(score, i);
  }
  // 7. The waiting moves that could still be among the two best are valued now; the
  // others keep their bound as their score, which ranks them below the second best.
  for (int k = 0; k < deferred_count; ++k) {
    const int i = deferred[k];
    Move& m = list[i];
    const int32_t bonus = waiting_bonus(m);
    const int32_t bound = bonus + exchanges.quiet_ceiling(side, m.to);
    if (second.beats(bound, i)) {
      waiting_bound(m) = bound;
      continue;
    }
    int s;
    if (!exchanges.quick_value(side, m, enemy, &s)) s = exchanges.value(side, m);
    m.see_value = static_cast<int16_t>(s);
    m.score_waits = 0;
    m.order_score = bonus + s;
    rank(m.order_score, i);
  }
  // 8. The two best first, as select_two_best would place them.
  if (n > 0) place_two_best(list, first.index, second.index < n ? second.index : -1);
  return true;
}
}  // namespace

bool score_moves(SearchThread& t, int side, int ply, int n, const Move& hm1, const Move& hm2,
                 const Move& cm) {
  return ply == 0 ? score_moves_at<true>(t, side, ply, n, hm1, hm2, cm)
                  : score_moves_at<false>(t, side, ply, n, hm1, hm2, cm);
}

void complete_scores(const SearchThread& t, int side, int ply, Move* list, int n) {
  int i = 0;
  while (i < n && list[i].score_waits == 0) ++i;
  if (i == n) return;
  const AttackMap& enemy = t.plies[ply].enemy_attacks;
  ExchangeSquares exchanges(t.position);
  for (; i < n; ++i) {
    Move& m = list[i];
    if (m.score_waits == 0) continue;
    const int s = exchanges.value(side, m, enemy);
    m.order_score = waiting_bonus(m) + s;
    m.see_value = static_cast<int16_t>(s);
    m.score_waits = 0;
  }
}

void record_cutoff(PlyRecord& here, int side, const Move& m, int index, int in_check,
                   int gives_check, int32_t depth, int32_t previous_index, int32_t score) {
  if (!in_check) history_update(side, here.position, here.moves, m, depth, index);
  if (previous_index > 0 && (m.tactical != 0 || m.promote != 0) && m.see_value >= 0)
    counter_moves[previous_index] = m;
  if (!gives_check && m.promote == 0 && (m.tactical == 0 || m.see_value < 0))
    update_killers(here, m, score);
}

void select_two_best(Move* list, int n) {
  int32_t best_score = -INFINITE_SCORE, second_score = -INFINITE_SCORE;
  int best = 0, second = -1;
  for (int i = 0; i < n; ++i) {
    const int32_t s = list[i].order_score;
    if (s > best_score) {
      second_score = best_score;
      second = best;
      best_score = s;
      best = i;
    } else if (s > second_score) {
      second_score = s;
      second = i;
    }
  }
  place_two_best(list, best, second);
}

void sort_moves(Move* list, int n, Move* scratch) {
  // Insertion sort for short lists, bottom-up merge sort otherwise; both keep
  // equal scores in list order.
  constexpr int SHORT_LIST = 24;
  if (n <= SHORT_LIST) {
    for (int i = 1; i < n; ++i) {
      const Move m = list[i];
      int j = i;
      for (; j > 0 && list[j - 1].order_score < m.order_score; --j) list[j] = list[j - 1];
      list[j] = m;
    }
    return;
  }
  for (int start = 0; start < n; start += SHORT_LIST)
    sort_moves(list + start, n - start < SHORT_LIST ? n - start : SHORT_LIST, scratch);
  Move* from = list;
  Move* to = scratch;
  for (int width = SHORT_LIST; width < n; width *= 2) {
    for (int lo = 0; lo < n; lo += 2 * width) {
      const int mid = lo + width < n ? lo + width : n;
      const int hi = lo + 2 * width < n ? lo + 2 * width : n;
      int a = lo, b = mid, k = lo;
      while (a < mid && b < hi) to[k++] = from[b].order_score > from[a].order_score ? from[b++] : from[a++];
      while (a < mid) to[k++] = from[a++];
      while (b < hi) to[k++] = from[b++];
    }
    Move* t = from;
    from = to;
    to = t;
  }
  if (from != list) std::memcpy(list, from, sizeof(Move) * n);
}
