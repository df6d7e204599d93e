#include "eval/incremental.h"

#include <bit>
#include <cstring>
#include <initializer_list>

#include "eval/evaluate.h"
#include "eval/feature_walk.h"
#include "eval/inaniwa.h"
#include "eval/king_area.h"
#include "eval/pair_sums.h"
#include "eval/weights.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {
// Moves of these pieces (and captures of them) change too much to update:
// a king move changes every pair weight, rooks and dragons are left out too.
constexpr ByPieceCode<uint8_t> make_incremental_excluded() {
  ByPieceCode<uint8_t> t{};
  for (int c : {HI, OU, RY}) t[c] = t[-c] = 1;
  return t;
}
constexpr ByPieceCode<uint8_t> incremental_excluded = make_incremental_excluded();

// Pairs of feature f with every entry of the list, read from one king's triangle.
inline int32_t row_sum(const int16_t* triangle, int f, const uint16_t* list, int n) {
  return triangle_row_sum(triangle, f, list, n);
}

// Position of a board entry with feature f, searched from the first board entry; -1 if absent.
int find_board_entry(const uint16_t* list, int n, int f) {
  int i = HAND_FEATURES;
#if defined(__SSE2__)
  // Eight entries a compare; the last few one by one, so nothing past n is read.
  const __m128i wanted = _mm_set1_epi16(static_cast<int16_t>(f));
  for (; i + 8 <= n; i += 8) {
    const __m128i entries = _mm_loadu_si128(reinterpret_cast<const __m128i*>(list + i));
    const int hits = _mm_movemask_epi8(_mm_cmpeq_epi16(entries, wanted));
    if (hits != 0) return i + std::countr_zero(static_cast<unsigned>(hits)) / 2;
  }
#endif
  for (; i < n; ++i)
    if (list[i] == f) return i;
  return -1;
}
}  // namespace

int32_t pair_delta_replace(int k, uint16_t* list, int n, int i, int f) {
  const int16_t* w = pair_triangle(k);
  const int old = list[i];
  // The rows of f and of the old entry over the list before; then f's pair with the old
  // entry becomes its pair with itself.
  const int plus[1] = {f}, minus[1] = {old};
  const int32_t delta = triangle_rows_change(w, plus, 1, minus, 1, list, n) -
                        w[pair_index(f, old)] + w[pair_index(f, f)];
  list[i] = static_cast<uint16_t>(f);
  return delta;
}

int32_t pair_delta_drop(int k, uint16_t* list, int n, int i, int h, int f) {
  const int16_t* w = pair_triangle(k);
  const int old = list[i];
  // Rows over the list before, then the pairs among the entries that change.
  const int plus[2] = {h, f}, minus[1] = {old};
  const int32_t delta = triangle_rows_change(w, plus, 2, minus, 1, list, n) -
                        w[pair_index(h, old)] + w[pair_index(h, h)] - w[pair_index(f, old)] +
                        w[pair_index(f, h)] + w[pair_index(f, f)];
  list[i] = static_cast<uint16_t>(h);
  list[n] = static_cast<uint16_t>(f);
  return delta;
}

int32_t pair_delta_capture(int k, uint16_t* list, int n, int i1, int f1, int i2, int f2, int r) {
  const int16_t* w = pair_triangle(k);
  const int o1 = list[i1], o2 = list[i2], o3 = list[r];
  auto pair = [w](int a, int b) -> int32_t { return w[pair_index(a, b)]; };
  // Rows over the list before: the old entries' pairs among themselves were taken off
  // twice, and the new entries' rows counted their pairs with the old entries instead of
  // with each other.
  const int plus[2] = {f1, f2}, minus[3] = {o1, o2, o3};
  int32_t delta = triangle_rows_change(w, plus, 2, minus, 3, list, n);
  delta += pair(o1, o2) + pair(o1, o3) + pair(o2, o3);
  delta += -pair(f1, o1) - pair(f1, o2) - pair(f1, o3) + pair(f1, f1);
  delta += -pair(f2, o1) - pair(f2, o2) - pair(f2, o3) + pair(f2, f2) + pair(f1, f2);
  list[i1] = static_cast<uint16_t>(f1);
  list[i2] = static_cast<uint16_t>(f2);
  std::memmove(list + r, list + r + 1, (n - 1 - r) * sizeof(uint16_t));
  return delta;
}

namespace {
int32_t signed_total(int side, const Position& p, int32_t positional, int32_t king_area) {
  const int32_t v = king_area + 32 * p.material + positional;
  return side == BLACK ? v : -v;
}
}  // namespace

int32_t evaluation_total(int side, const Position& p, int32_t positional) {
  return signed_total(side, p, positional, king_area_value(p));
}

void clear_eval_cache(EvalCache& cache) {
  for (auto& table : cache.entries)
    for (EvalCacheEntry& e : table) {
      e.key = 0;
      e.score = 0;
    }
  for (auto& table : cache.views)
    for (PairViews& v : table) v = PairViews{};
  clear_king_area_memo(cache.king_area);
}

namespace {
// evaluation_delta without its refusals: any move that leaves both kings where
// they stand. False when the lists lack an entry the move changes.
bool move_delta(const Position& p, const Position& previous, int side, const Move& m,
                int32_t* delta_out, const uint16_t* previous_b, const uint16_t* previous_w,
                int32_t previous_count, uint16_t* out_b, uint16_t* out_w, int32_t* out_count,
                int32_t* black_pairs_delta, int32_t* white_pairs_delta) {
  const int mover = 1 - side;
  const int bk = p.king_square[BLACK], wk = p.king_square[WHITE];
  const int16_t* black_king_view = two_king_weights[bk][wk];
  const int16_t* white_king_view = two_king_weights[80 - wk][80 - bk];
  // Two-king weight of a board piece of signed code c on s, and of a hand count q of type t.
  auto board_weight = [&](int c, int s) -> int32_t {
    return c > 0 ? black_king_view[two_king_base[c] + s]
                 : -white_king_view[two_king_base[-c] + 80 - s];
  };
  auto hand_weight = [&](int owner, int t, int q) -> int32_t {
    return owner == BLACK ? black_king_view[two_king_hand_base[t] + q]
                          : -white_king_view[two_king_hand_base[t] + q];
  };
  // Hand entries of the mover's hand of type t in each list.
  auto mover_hand_b = [&](int t) { return own_hand_entry(t) + (mover == BLACK ? 0 : 1); };
  auto mover_hand_w = [&](int t) { return own_hand_entry(t) + (mover == WHITE ? 0 : 1); };
  const int sign = mover == BLACK ? 1 : -1;  // the mover's pieces carry this sign

  // 2. Start from the previous lists.
  std::memcpy(out_b, previous_b, previous_count * sizeof(uint16_t));
  std::memcpy(out_w, previous_w, previous_count * sizeof(uint16_t));
  int n = previous_count;
  int32_t black_delta = 0, white_delta = 0;  // pair terms of each view
  int32_t two_king = 0;
  const int to = m.to;

  if (m.from < 0) {
    // 4. Drop of type t: the hand entry goes down by one, the piece is appended.
    const int t = -m.from;
    const int q = previous.hands[mover * 7 + t - 1];
    if (q <= 0) return false;
    two_king = hand_weight(mover, t, q - 1) - hand_weight(mover, t, q) + board_weight(sign * t, to);
    const int ib = mover_hand_b(t), iw = mover_hand_w(t);
    black_delta += pair_delta_drop(bk, out_b, n, ib, out_b[ib] - 1, black_view_feature(sign * t, to));
    white_delta +=
        pair_delta_drop(80 - wk, out_w, n, iw, out_w[iw] - 1, white_view_feature(sign * t, to));
    n = n + 1;
  } else {
    const int from = m.from;
    const int piece = previous.board[from];
    const int moved = m.promote ? promote_piece[piece] : piece;
    const int captured = previous.board[to];
    two_king = board_weight(moved, to) - board_weight(piece, from);
    const int old_b = black_view_feature(piece, from);
    const int new_b = black_view_feature(moved, to), new_w = white_view_feature(moved, to);
    if (captured == EMPTY) {
      // 5. Quiet move: one entry changes in each list.
      const int k = find_board_entry(out_b, n, old_b);
      if (k < 0) return false;
      black_delta += pair_delta_replace(bk, out_b, n, k, new_b);
      white_delta += pair_delta_replace(80 - wk, out_w, n, k, new_w);
    } else {
      // 6. Capture: the mover's hand count of u rises, the piece moves, the captured entry goes.
      const int u = hand_slot[captured > 0 ? captured : -captured] + 1;
      const int h = previous.hands[mover * 7 + u - 1];
      two_king +=
          hand_weight(mover, u, h + 1) - hand_weight(mover, u, h) - board_weight(captured, to);
      // The board entries of both lists run in step (one per piece), as in the quiet case.
      const int moving = find_board_entry(out_b, n, old_b);
      const int taken = find_board_entry(out_b, n, black_view_feature(captured, to));
      if (moving < 0 || taken < 0) return false;
      const int hb = mover_hand_b(u), hw = mover_hand_w(u);
      black_delta += pair_delta_capture(bk, out_b, n, hb, out_b[hb] + 1, moving, new_b, taken);
      white_delta += pair_delta_capture(80 - wk, out_w, n, hw, out_w[hw] + 1, moving, new_w, taken);
      n = n - 1;
    }
  }
  // 7. The two-king change of the step taken.
  *delta_out = black_delta - white_delta + two_king;
  *black_pairs_delta = black_delta;
  *white_pairs_delta = white_delta;
  *out_count = n;
  return true;
}

// The views after a step whose pair changes are known; unknown when the views before were.
PairViews views_after(const PairViews& before, const Position& previous, const Position& p,
                      int32_t black_delta, int32_t white_delta) {
  if (before.key == 0 || before.key != position_key(previous)) return PairViews{};
  return PairViews{before.black + black_delta, before.white + white_delta, position_key(p)};
}

// 1. Moves left to the full evaluation.
bool evaluation_refuses(const Position& previous, const Move& m) {
  if (inaniwa_mode != 0) return true;
  if (m.from == MOVE_NONE) return true;
  if (incremental_excluded[previous.board[m.to]]) return true;
  if (m.from >= 0 && incremental_excluded[previous.board[m.from]]) return true;
  return m.from == -HI;
}

// What evaluate_full gives for p, score and lists alike, for a move that
// evaluation_delta refuses but that leaves the kings in place (a rook or dragon
// moves, is taken or is dropped): the score from the pair changes of the move,
// the lists from one walk over the board. False when it cannot say.
bool full_by_delta(const Position& p, const Position& previous, int side, const Move& m,
                   int32_t previous_score, int32_t* out_score, const uint16_t* previous_b,
                   const uint16_t* previous_w, int32_t previous_count, uint16_t* out_b,
                   uint16_t* out_w, int32_t* out_count, const PairViews& before,
                   PairViews* after) {
  if (inaniwa_mode != 0 || m.from == MOVE_NONE) return false;
  const int taken = previous.board[m.to];
  if (taken == OU || taken == -OU) return false;
  if (m.from >= 0 && (previous.board[m.from] == OU || previous.board[m.from] == -OU)) return false;
  uint16_t scratch_b[MAX_FEATURES + 1], scratch_w[MAX_FEATURES + 1];
  int32_t delta, count, black_delta, white_delta;
  if (!move_delta(p, previous, side, m, &delta, previous_b, previous_w, previous_count, scratch_b,
                  scratch_w, &count, &black_delta, &white_delta))
    return false;
  *out_count = walk_features(p, out_b, out_w, [](int, int) {});
  *out_score = previous_score + delta;
  *after = views_after(before, previous, p, black_delta, white_delta);
  return true;
}

// What evaluate_full gives for p after a king move, from the views of the position
// before: the other king's view keeps its triangle, so its pair term changes only by
// a capture, and only the moving king's view is summed afresh. False when the move is
// no king move or the views before are not known.
bool king_move_by_views(const Position& p, const Position& previous, const Move& m,
                        const PairViews& before, int32_t* out_score, const uint16_t* previous_b,
                        const uint16_t* previous_w, int32_t previous_count, uint16_t* out_b,
                        uint16_t* out_w, int32_t* out_count, PairViews* after) {
  if (inaniwa_mode != 0 || m.from < 0 || before.key == 0 || before.key != position_key(previous))
    return false;
  const int piece = previous.board[m.from];
  if (piece != OU && piece != -OU) return false;
  const int captured = previous.board[m.to];
  if (captured == OU || captured == -OU) return false;
  const int mover = piece > 0 ? BLACK : WHITE;
  const int bk = p.king_square[BLACK], wk = p.king_square[WHITE];
  const int32_t two_king = two_king_term(p, out_b, out_w, out_count);
  const int n = *out_count;
  // The other view: the captured piece leaves its list and the mover's hand count in it rises.
  int32_t stable = mover == BLACK ? before.white : before.black;
  if (captured != EMPTY) {
    const int stable_king = mover == BLACK ? 80 - wk : bk;
    uint16_t list[MAX_FEATURES + 1];
    std::memcpy(list, mover == BLACK ? previous_w : previous_b, previous_count * sizeof(uint16_t));
    const int u = hand_slot[captured > 0 ? captured : -captured] + 1;
    const int taken = mover == BLACK ? white_view_feature(captured, m.to)
                                     : black_view_feature(captured, m.to);
    const int r = find_board_entry(list, previous_count, taken);
    if (r < 0) return false;
    const int h = own_hand_entry(u) + 1;  // the mover's hand, seen from the other king
    stable += pair_delta_replace(stable_king, list, previous_count, h, list[h] + 1);
    stable -= row_sum(pair_triangle(stable_king), list[r], list, previous_count);
  }
  const int32_t moving = mover == BLACK ? view_pair_sum(bk, out_b, n) : view_pair_sum(80 - wk, out_w, n);
  *after = mover == BLACK ? PairViews{moving, stable, position_key(p)}
                          : PairViews{stable, moving, position_key(p)};
  *out_score = two_king + after->black - after->white;
  return true;
}
}  // namespace

bool evaluation_delta(const Position& p, const Position& previous, int side, const Move& m,
                      int32_t* delta_out, const EvalState& before, EvalState* after) {
  if (evaluation_refuses(previous, m)) return false;
  int32_t black_delta, white_delta;
  return move_delta(p, previous, side, m, delta_out, before.b, before.w,
                    before.count, after->b, after->w, &after->count,
                    &black_delta, &white_delta);
}

int32_t evaluate_incremental(int side, const Position& p, const Position& previous, const Move& m,
                             const EvalState& before, EvalState* after, EvalCache& cache) {
  const int32_t previous_score = before.score;
  const uint16_t* previous_b = before.b;
  const uint16_t* previous_w = before.w;
  const int32_t previous_count = before.count;
  int32_t* out_score = &after->score;
  uint16_t* out_b = after->b;
  uint16_t* out_w = after->w;
  int32_t* out_count = &after->count;
  PairViews* out_views = &after->views;
  // 1. The slot of this position and side to move.
  const uint64_t key = position_key(p);
  const uint64_t slot = key & EVAL_CACHE_MASK;
  EvalCacheEntry& e = cache.entries[side][slot];
  PairViews& stored_views = cache.views[side][slot];
  if (e.key == key) {
    // 2. Hit: the stored score and lists.
    *out_count = e.count;
    std::memcpy(out_b, e.features_b, e.count * sizeof(uint16_t));
    std::memcpy(out_w, e.features_w, e.count * sizeof(uint16_t));
    *out_score = e.score;
    *out_views = stored_views.key == key ? stored_views : PairViews{};
  } else {
    // 3. Miss: update from the previous position, or evaluate from scratch; store.
    int32_t delta, black_delta, white_delta;
    if (m.from == MOVE_NONE && inaniwa_mode == 0 &&
        (*out_views = views_after(before.views, previous, p, 0, 0)).key != 0) {
      // A null move changes only the side to move, which the pair terms do not depend
      // on. The score is made afresh, as evaluate_full would: the score before may
      // carry a term a full evaluation leaves out.
      *out_score = two_king_term(p, out_b, out_w, out_count) + out_views->black - out_views->white;
    } else if (!evaluation_refuses(previous, m) &&
               move_delta(p, previous, side, m, &delta, previous_b, previous_w, previous_count,
                          out_b, out_w, out_count, &black_delta, &white_delta)) {
      *out_score = previous_score + delta;
      *out_views = views_after(before.views, previous, p, black_delta, white_delta);
    } else if (!full_by_delta(p, previous, side, m, previous_score, out_score, previous_b,
                              previous_w, previous_count, out_b, out_w, out_count, before.views,
                              out_views) &&
               !king_move_by_views(p, previous, m, before.views, out_score, previous_b, previous_w,
                                   previous_count, out_b, out_w, out_count, out_views)) {
      *out_score = evaluate_full(p, out_b, out_w, out_count, out_views);
    }
    e.key = key;
    e.score = *out_score;
    e.count = static_cast<uint16_t>(*out_count);
    std::memcpy(e.features_b, out_b, *out_count * sizeof(uint16_t));
    std::memcpy(e.features_w, out_w, *out_count * sizeof(uint16_t));
    stored_views = *out_views;
  }
  // 4. Material and the king-area term are added on every call.
  return signed_total(side, p, *out_score, king_area_value_after(p, previous, m, cache.king_area));
}
