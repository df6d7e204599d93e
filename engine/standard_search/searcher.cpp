#include "standard_search/searcher.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "eval/evaluate.h"
#include "eval/stage.h"
#include "mate/check_moves.h"
#include "mate/evasion_moves.h"
#include "mate/mate_in_one.h"
#include "movegen/attacks.h"
#include "movegen/captures.h"
#include "movegen/check.h"
#include "movegen/evasions.h"
#include "movegen/exchange.h"
#include "movegen/geometry.h"
#include "movegen/legal.h"
#include "movegen/moves.h"
#include "position/make_move.h"
#include "position/piece.h"
#include "search/control.h"
#include "standard_search/info_line.h"
#include "standard_search/search_features.h"
#include "standard_search/transposition_table.h"

struct Searcher::Frame {
  Position position;
  EvalState eval;  // of `position`
  int side = 0;
  int static_eval = VALUE_NONE;
  bool in_check = false;
  Move current_move;          // the move being searched from here
  int piece_to = PIECE_TO_NONE;  // current_move's piece-to index
  Move killers[2];
  Move excluded;  // the move a singular test leaves out
  int move_count = 0;
  int plies_from_null = 0;  // how far back the line may repeat
};

namespace {
// Two lists a ply at most: a node's own and that of its singular test.
constexpr int ARENA_MOVES = 2 * (MAX_SEARCH_PLY + 8) * MAX_MOVES;
constexpr uint64_t SIDE_KEY = 0x9E3779B97F4A7C15ULL;  // keeps the two sides to move apart
constexpr int REPETITION_REACH = 64;
using namespace search_features;

// Ordering classes, far apart so that the scores within them never mix.
constexpr int SCORE_TABLE_MOVE = 1 << 28;
constexpr int SCORE_GOOD_CAPTURE = 1 << 26;
constexpr int SCORE_KILLER_1 = (1 << 25) + 2;
constexpr int SCORE_KILLER_2 = (1 << 25) + 1;
constexpr int SCORE_COUNTER = 1 << 25;
constexpr int SCORE_BAD_CAPTURE = -(1 << 26);
constexpr int SORTED_FIRST = 6;  // moves chosen one by one before the rest is sorted

struct Reductions {
  int8_t table[64][64];
  Reductions() {
    for (int d = 0; d < 64; ++d)
      for (int m = 0; m < 64; ++m)
        table[d][m] = static_cast<int8_t>(d == 0 || m == 0 ? 0 : 0.25 + std::log(d) * std::log(m) / 2.1);
  }
  int operator()(int depth, int move_count) const { return table[std::min(depth, 63)][std::min(move_count, 63)]; }
};
const Reductions reductions;

uint64_t node_key(const Position& p, int side) { return position_key(p) ^ (side ? SIDE_KEY : 0); }

bool is_capture(const Position& p, const Move& m) { return m.from >= 0 && p.board[m.to] != 0; }

// The captured piece's value for ordering (promoted pieces at their worth).
int victim_value(const Position& p, const Move& m) {
  const int code = p.board[m.to];
  return piece_value[code < 0 ? -code : code];
}

int captured_index(const Position& p, const Move& m) {
  const int code = p.board[m.to];
  const int slot = hand_slot[code < 0 ? -code : code];
  return slot < 0 ? 0 : slot + 1;
}

// The largest change of material a move can bring: its capture and its promotion.
int move_gain(const Position& p, const Move& m) {
  int gain = is_capture(p, m) ? 2 * victim_value(p, m) : 0;
  if (m.promote && m.from >= 0) {
    const int code = p.board[m.from];
    gain += piece_value[promote_piece[code < 0 ? -code : code]] - piece_value[code < 0 ? -code : code];
  }
  return gain;
}

// Picks the best of list[i..n) into slot i.
void pick_best(Move* list, int i, int n) {
  int best = i;
  for (int k = i + 1; k < n; ++k)
    if (list[k].order_score > list[best].order_score) best = k;
  std::swap(list[i], list[best]);
}

void sort_rest(Move* list, int from, int n) {
  std::stable_sort(list + from, list + n, [](const Move& a, const Move& b) { return a.order_score > b.order_score; });
}

bool same(const Move& a, const Move& b) { return is_move(a) && is_move(b) && same_move(a, b); }

// The checks that capture nothing, each in its natural form (a pawn, bishop or rook
// that may promote does): the quiescence search's first ply looks at them for the
// mating attacks and forks that captures alone miss. `out` holds MATE_MOVES_CAPACITY.
int quiet_checks(int side, Position& pos, Move* out) {
  const int count = generate_checks(side, pos, out);
  int kept = 0;
  for (int i = 0; i < count; ++i) {
    const Move& m = out[i];
    if (m.from >= 0) {
      if (pos.board[m.to] != 0) continue;
      const int type = std::abs(pos.board[m.from]);
      if (!m.promote && (type == FU || type == KA || type == HI) &&
          (promotion_rule[side][type][m.from] | promotion_rule[side][type][m.to]) != 0)
        continue;
    }
    out[kept++] = m;
  }
  return kept;
}

// Once the root side mates within SHORT_MATE_PLIES, a node whose alpha is a mate within
// NEAR_MATE_PLIES of it looks for the shorter mate through every check. Longer reaches
// cost more depth than they find shorter mates in the time.
constexpr int NEAR_MATE_PLIES = 5;
constexpr int SHORT_MATE_PLIES = 9;
}  // namespace

Searcher::Searcher(int id, SearchShared& shared)
    : id_(id),
      pool_(shared),
      nodes_(shared.counters[id].nodes),
      frames_(new Frame[MAX_SEARCH_PLY + 4]),
      eval_cache_(new EvalCache),
      histories_(new MoveHistories),
      move_arena_(new Move[ARENA_MOVES]),
      pv_(new Move[(MAX_SEARCH_PLY + 1) * (MAX_SEARCH_PLY + 1)]) {
  clear();
}

Searcher::~Searcher() = default;

void Searcher::clear() {
  clear_eval_cache(*eval_cache_);
  histories_->clear();
}

Move* Searcher::take_moves(int n) {
  Move* list = move_arena_.get() + arena_top_;
  arena_top_ += n;
  return list;
}

void Searcher::poll() {
  next_poll_ = nodes_.load(std::memory_order_relaxed) + job_->poll_nodes;
  if (id_ != 0) return;
  if (search_control.stop.load(std::memory_order_relaxed)) pool_.request_stop();
  const int32_t hard = search_control.time_limit_ms.load(std::memory_order_relaxed);
  if (pool_.elapsed_ms() > hard) pool_.request_stop();
  if (search_control.node_limit > 0 && pool_.total_nodes() >= static_cast<uint64_t>(search_control.node_limit))
    pool_.request_stop();
}

// The static evaluation of frame ply's position, for its side to move, from its
// parent's evaluation state (the root's is made afresh). Fills the frame's state.
int Searcher::evaluate_node(int ply) {
  Frame& f = frames_[ply + 2];
  int32_t v;
  if (ply == 0) {
    f.eval.score = evaluate_full(f.position, f.eval.b, f.eval.w, &f.eval.count, &f.eval.views);
    v = evaluation_total(f.side, f.position, f.eval.score);
  } else {
    const Frame& parent = frames_[ply + 1];
    v = evaluate_incremental(f.side, f.position, parent.position, parent.current_move, parent.eval, &f.eval,
                             *eval_cache_);
  }
  if (stage_terms_active) v += stage_value(stage_table, f.side, f.position);
  return std::clamp(v / 32, -VALUE_EVAL_LIMIT, VALUE_EVAL_LIMIT);
}

Repetition Searcher::repetition_at(int ply) const {
  const Frame& f = frames_[ply + 2];
  return find_repetition(line_.data(), line_base_ + ply, f.side, std::min(REPETITION_REACH, f.plies_from_null));
}

void Searcher::enter_child(int ply, const Move& m, bool gives_check) {
  Frame& f = frames_[ply + 2];
  Frame& child = frames_[ply + 3];
  child.position = f.position;
  child.side = 1 - f.side;
  child.in_check = gives_check;
  f.current_move = m;
  if (is_move(m)) {
    make_move(f.side, child.position, m);
    pool_.table->prefetch(node_key(child.position, child.side));
    f.piece_to = piece_to_index(f.side, f.position, m);
    child.plies_from_null = f.plies_from_null + 1;
  } else {
    f.piece_to = PIECE_TO_NONE;
    child.plies_from_null = 0;
  }
  LineEntry& entry = line_[static_cast<size_t>(line_base_ + ply + 1)];
  entry.board_key = child.position.board_key;
  std::memcpy(entry.hands, child.position.hands, 14);
  entry.in_check = gives_check;
}

// Only where the root side has a short mate already: elsewhere the shorter mate changes
// no outcome and the checks searched cost depth. A lost root searches as before: there
// the opponent's shorter mate only chooses among lost moves.
bool Searcher::seeks_shorter_mate(int alpha, int ply) const {
  return root_short_mate_ && alpha >= mate_in(ply + NEAR_MATE_PLIES);
}

// A rule's outcome as a score for the side to move at `ply`.
int Searcher::rule_value(Repetition r, int ply) const {
  switch (r) {
    case Repetition::WIN: return mate_in(ply);
    case Repetition::LOSS: return mated_in(ply);
    case Repetition::SUPERIOR: return VALUE_SUPERIOR;
    case Repetition::INFERIOR: return -VALUE_SUPERIOR;
    default: break;
  }
  // The draw is worth draw_value to the root side.
  return ply % 2 == 0 ? job_->draw_value : -job_->draw_value;
}

void Searcher::update_pv(int ply, const Move& m) {
  Move* row = pv_.get() + ply * (MAX_SEARCH_PLY + 1);
  const Move* child = pv_.get() + (ply + 1) * (MAX_SEARCH_PLY + 1);
  row[ply] = m;
  int k = ply + 1;
  for (; k < pv_length_[ply + 1]; ++k) row[k] = child[k];
  pv_length_[ply] = k;
}

int Searcher::quiet_score(int ply, const Move& m) const {
  const Frame& f = frames_[ply + 2];
  const MoveHistories& h = *histories_;
  const int pt = piece_to_index(f.side, f.position, m);
  const int butterfly = h.butterfly[f.side][origin_index(m)][m.to];
  if (!CONTINUATION) return butterfly;
  return butterfly + 2 * h.continuation[frames_[ply + 1].piece_to][pt] + h.continuation[frames_[ply].piece_to][pt];
}

void Searcher::update_continuation(int ply, int piece_to, int bonus) {
  MoveHistories& h = *histories_;
  add_history(h.continuation[frames_[ply + 1].piece_to][piece_to], bonus);
  add_history(h.continuation[frames_[ply].piece_to][piece_to], bonus);
}

void Searcher::update_quiet_stats(int ply, const Move& best, int bonus) {
  Frame& f = frames_[ply + 2];
  if (!same(f.killers[0], best)) {
    f.killers[1] = f.killers[0];
    f.killers[0] = best;
  }
  add_history(histories_->butterfly[f.side][origin_index(best)][best.to], bonus);
  update_continuation(ply, piece_to_index(f.side, f.position, best), bonus);
  if (ply > 0 && frames_[ply + 1].piece_to != PIECE_TO_NONE)
    histories_->counter[frames_[ply + 1].piece_to] = pack_move(best);
}

template <bool PV>
int Searcher::qsearch(int alpha, int beta, int ply, int qdepth) {
  Frame& f = frames_[ply + 2];
  nodes_.fetch_add(1, std::memory_order_relaxed);
  if (nodes_.load(std::memory_order_relaxed) >= next_poll_) poll();
  if (pool_.stopped()) return 0;
  if (PV) pv_length_[ply] = ply;
  if (ply > selective_depth_) selective_depth_ = ply;
  const int eval = evaluate_node(ply);
  if (ply >= MAX_SEARCH_PLY - 4) return f.in_check ? 0 : eval;
  Position& pos = f.position;
  const int side = f.side;
  const uint64_t key = node_key(pos, side);
  TableEntry te;
  const bool hit = pool_.table->probe(key, &te);
  const int tt_value = hit ? value_from_table(te.value, ply) : VALUE_NONE;
  const int tt_depth = qdepth == 0 ? 0 : -1;
  if (!PV && hit && te.depth >= tt_depth && te.bound != TableBound::NONE &&
      (te.bound == TableBound::EXACT || (te.bound == TableBound::LOWER) == (tt_value >= beta)))
    return tt_value;

  int best = -VALUE_INFINITE;
  int stand = VALUE_NONE;
  const int old_alpha = alpha;
  if (!f.in_check) {
    stand = eval;
    f.static_eval = eval;
    // The table's bound may tell more than the evaluation.
    if (hit && tt_value != VALUE_NONE && !is_mate_value(tt_value) &&
        (tt_value > stand ? te.bound == TableBound::LOWER || te.bound == TableBound::EXACT
                          : te.bound == TableBound::UPPER || te.bound == TableBound::EXACT))
      stand = tt_value;
    if (stand >= beta) {
      if (!hit) pool_.table->store(key, value_to_table(stand, ply), eval, tt_depth, TableBound::LOWER, 0);
      return stand;
    }
    if (stand > alpha) alpha = stand;
    best = stand;
  } else {
    f.static_eval = VALUE_NONE;
  }

  const int arena_mark = arena_top_;
  Move* list = move_arena_.get() + arena_top_;
  int n = f.in_check ? generate_evasions(side, pos, list) : generate_captures(side, pos, list);
  if (QUIET_CHECKS && qdepth == 0 && !f.in_check && arena_top_ + n + MATE_MOVES_CAPACITY <= ARENA_MOVES)
    n += quiet_checks(side, pos, list + n);
  arena_top_ += n;
  const uint16_t tt_move = hit ? te.move : 0;
  for (int i = 0; i < n; ++i) {
    Move& m = list[i];
    if (tt_move != 0 && pack_move(m) == tt_move) m.order_score = SCORE_TABLE_MOVE;
    else if (is_capture(pos, m)) m.order_score = 8 * victim_value(pos, m) - piece_value[std::abs(pos.board[m.from])] / 8 +
                                               histories_->capture[piece_to_index(side, pos, m)][captured_index(pos, m)] / 16;
    else m.order_score = -(1 << 20) + quiet_score(ply, m);
  }
  const int futility_base = f.in_check ? -VALUE_INFINITE : stand + pool_.pawn;
  Move best_move;
  int searched = 0;
  for (int i = 0; i < n; ++i) {
    if (i < SORTED_FIRST) pick_best(list, i, n);
    else if (i == SORTED_FIRST) sort_rest(list, i, n);
    const Move& m = list[i];
    if (!leaves_king_safe(side, pos, m, f.in_check)) continue;
    const bool gives = gives_check(side, pos, m) != 0;
    if (!f.in_check && best > VALUE_MATED_IN_MAX) {
      // Delta pruning: even the whole gain would not reach alpha.
      if (!gives && futility_base + move_gain(pos, m) <= alpha) {
        best = std::max(best, futility_base + move_gain(pos, m));
        continue;
      }
      // A check that loses material may still be the sacrifice of a shorter mate.
      if (static_exchange(side, pos, m) < 0 && !(gives && seeks_shorter_mate(alpha, ply))) continue;
    }
    ++searched;
    enter_child(ply, m, gives);
    const int v = -qsearch<PV>(-beta, -alpha, ply + 1, qdepth + 1);
    if (pool_.stopped()) {
      arena_top_ = arena_mark;
      return 0;
    }
    if (v > best) {
      best = v;
      if (v > alpha) {
        best_move = m;
        if (PV) update_pv(ply, m);
        if (v >= beta) break;
        alpha = v;
      }
    }
  }
  arena_top_ = arena_mark;
  if (f.in_check && searched == 0) {
    // Mated; a mate by a pawn drop is no mate but the dropper's illegal move.
    const Frame& parent = frames_[ply + 1];
    return ply > 0 && parent.current_move.from == -FU ? mate_in(ply) : mated_in(ply);
  }
  const TableBound bound = best >= beta ? TableBound::LOWER
                           : PV && best > old_alpha ? TableBound::EXACT
                                                    : TableBound::UPPER;
  pool_.table->store(key, value_to_table(best, ply), f.static_eval == VALUE_NONE ? 0 : f.static_eval, tt_depth,
                       bound, pack_move(best_move));
  return best;
}

// The game's rules at a node below the root, and mate-distance pruning: the node's
// value when they decide it, else VALUE_NONE with the window narrowed.
int Searcher::rules_at(int ply, int* alpha, int* beta) {
  const Frame& f = frames_[ply + 2];
  if (job_->game_ply > 0 && search_options.max_moves_to_draw > 0 &&
      job_->game_ply + ply >= search_options.max_moves_to_draw)
    return rule_value(Repetition::DRAW, ply);
  const Repetition r = repetition_at(ply);
  if (r != Repetition::NONE) return rule_value(r, ply);
  if (can_declare(f.side, f.position, f.in_check, search_options.entering_king)) return mate_in(ply + 1);
  if (ply >= MAX_SEARCH_PLY - 4) return f.in_check ? 0 : evaluate_node(ply);
  // No line from here beats a mate already closer to the root.
  *alpha = std::max(mated_in(ply), *alpha);
  *beta = std::min(mate_in(ply + 1), *beta);
  return *alpha >= *beta ? *alpha : VALUE_NONE;
}

// Before any move of a node not in check: a mate at once, razoring, reverse futility
// and the null move. The node's value when one of them decides it, else VALUE_NONE.
// At the root a mate at once is only put first in the list.
template <bool PV>
int Searcher::cut_before_moves(int ply, int depth, int alpha, int beta, int eval, bool improving, bool cut_node,
                               uint64_t key) {
  Frame& f = frames_[ply + 2];
  const bool root = ply == 0;
  const int pawn = pool_.pawn;
  // A mate at once is found by a look at the checks alone.
  Move mate;
  if ((MATE_AT_NODES || root) && mate_in_one(f.side, f.position, &mate)) {
    if (root) {
      // First in the root's list, so that the iteration finds and reports it.
      for (size_t k = static_cast<size_t>(pv_index_) + 1; k < root_moves_.size(); ++k)
        if (same_move(root_moves_[k].move, mate)) std::swap(root_moves_[k], root_moves_[pv_index_]);
      return VALUE_NONE;
    }
    const int v = mate_in(ply + 1);
    pool_.table->store(key, value_to_table(v, ply), f.static_eval, std::min(depth + 6, 200), TableBound::EXACT,
                         pack_move(mate));
    if (PV) {
      pv_length_[ply + 1] = ply + 1;
      update_pv(ply, mate);
    }
    return v;
  }
  if (PV || root || std::abs(beta) >= VALUE_MATE_IN_MAX) return VALUE_NONE;
  // Razoring: far below alpha, only captures could help.
  if (NODE_FUTILITY && depth <= 3 && eval + 2 * pawn + 2 * pawn * depth * depth < alpha) {
    const int v = qsearch<false>(alpha - 1, alpha, ply, 0);
    if (v < alpha) return v;
  }
  // Reverse futility: far above beta at a shallow depth.
  if (NODE_FUTILITY && depth < 8 && eval - pawn * (improving ? 2 * depth - 1 : 2 * depth) / 2 >= beta && eval < VALUE_EVAL_LIMIT)
    return eval;
  // Null move: when passing still holds beta, a real move will.
  if (NULL_MOVE && cut_node && eval >= beta && f.static_eval >= beta - pawn / 8 * depth && ply >= null_move_min_ply_ &&
      frames_[ply + 1].current_move.from != MOVE_NONE && depth >= 2) {
    const int r = std::min(3 + depth / 3 + std::min((eval - beta) / (2 * pawn), 3), depth);
    enter_child(ply, Move{}, false);
    int v = -search<false>(-beta, -beta + 1, depth - r, ply + 1, false);
    if (pool_.stopped()) return 0;
    if (v >= beta) {
      if (v >= VALUE_MATE_IN_MAX) v = beta;  // a mate the pass found is not proven
      if (null_move_min_ply_ > 0 || depth < 12) return v;
      // At high depth the pass is checked by a search that may not pass again soon.
      null_move_min_ply_ = ply + 3 * (depth - r) / 4;
      const int check = search<false>(beta - 1, beta, depth - r, ply, false);
      null_move_min_ply_ = 0;
      if (check >= beta) return v;
    }
  }
  return VALUE_NONE;
}

// Ordering scores of a node's moves: the table move, captures and promotions that do
// not lose material by the exchange, killers, the counter move, quiet moves by their
// histories, losing captures last. The root keeps the order of the last iteration.
void Searcher::score_moves(int ply, Move* list, int n, uint16_t tt_move) {
  const Frame& f = frames_[ply + 2];
  Position& pos = frames_[ply + 2].position;
  const int side = f.side;
  if (ply == 0) {
    for (int i = 0; i < n; ++i) list[i].order_score = i == 0 ? SCORE_TABLE_MOVE : n - i;
    return;
  }
  const Move counter = CONTINUATION && frames_[ply + 1].piece_to != PIECE_TO_NONE
                           ? unpack_move(histories_->counter[frames_[ply + 1].piece_to])
                           : Move{};
  for (int i = 0; i < n; ++i) {
    Move& m = list[i];
    if (tt_move != 0 && pack_move(m) == tt_move) {
      m.order_score = SCORE_TABLE_MOVE;
    } else if (is_capture(pos, m) || (m.promote && m.from >= 0)) {
      const int see = static_exchange(side, pos, m);
      const int captured = is_capture(pos, m) ? captured_index(pos, m) : 0;
      const int value = 8 * (is_capture(pos, m) ? victim_value(pos, m) : 0) + (m.promote ? 2 * pool_.pawn : 0) +
                        histories_->capture[piece_to_index(side, pos, m)][captured] / 16;
      m.see_value = static_cast<int16_t>(std::clamp(see, -30000, 30000));
      m.order_score = (see >= 0 ? SCORE_GOOD_CAPTURE : SCORE_BAD_CAPTURE) + value;
    } else if (same(m, f.killers[0])) {
      m.order_score = SCORE_KILLER_1;
    } else if (same(m, f.killers[1])) {
      m.order_score = SCORE_KILLER_2;
    } else if (same(m, counter)) {
      m.order_score = SCORE_COUNTER;
    } else {
      m.order_score = quiet_score(ply, m);
    }
  }
}

// A beta cutoff by `best`: a quiet one is rewarded in the killers, the counter move and
// the histories, the quiet moves tried before it are penalised; a capture in the
// capture history, with the captures tried before it penalised.
void Searcher::learn_from_cutoff(int ply, int depth, const Move& best, const Move* list, const int16_t* quiets,
                                 int quiet_count, const int16_t* captures, int capture_count) {
  const Position& pos = frames_[ply + 2].position;
  const int side = frames_[ply + 2].side;
  const int bonus = std::min(16 * depth * depth + 32 * depth, 1600);
  if (!is_capture(pos, best) && !(best.promote && best.from >= 0)) {
    update_quiet_stats(ply, best, bonus);
    for (int k = 0; k < quiet_count; ++k) {
      const Move& q = list[quiets[k]];
      if (same_move(q, best)) continue;
      add_history(histories_->butterfly[side][origin_index(q)][q.to], -bonus);
      update_continuation(ply, piece_to_index(side, pos, q), -bonus);
    }
  } else if (is_capture(pos, best)) {
    add_history(histories_->capture[piece_to_index(side, pos, best)][captured_index(pos, best)], bonus);
  }
  for (int k = 0; k < capture_count; ++k) {
    const Move& c = list[captures[k]];
    if (same_move(c, best)) continue;
    add_history(histories_->capture[piece_to_index(side, pos, c)][captured_index(pos, c)], -bonus);
  }
}

// A root move searched to `v`: its score and line when it is the first or beats
// alpha, else no score in this iteration.
void Searcher::record_root_move(const Move& m, int v, int alpha, int move_count) {
  RootMove& rm = *std::find_if(root_moves_.begin(), root_moves_.end(),
                               [&](const RootMove& r) { return same_move(r.move, m); });
  if (move_count > 1 && v <= alpha) {
    rm.score = -VALUE_INFINITE;
    return;
  }
  rm.score = v;
  rm.depth = root_depth_;
  rm.selective_depth = selective_depth_;
  rm.pv.assign(1, m);
  const Move* row = pv_.get() + MAX_SEARCH_PLY + 1;
  for (int k = 1; k < pv_length_[1]; ++k) rm.pv.push_back(row[k]);
  if (move_count > 1 && id_ == 0) pool_.best_move_changes += 1;
}

// A move not worth searching at a shallow node: captures, promotions and checks that
// lose too much by the exchange; quiet moves with a bad history, far below alpha, or
// losing material.
bool Searcher::futile(int ply, const Move& m, int depth, int lmr_depth, int alpha, bool quiet) {
  Frame& f = frames_[ply + 2];
  if (f.in_check) return false;
  const int pawn = pool_.pawn;
  if (!quiet) return depth <= 6 && static_exchange(f.side, f.position, m) < -pawn * depth;
  if (lmr_depth < 4 && quiet_score(ply, m) < -4000 * depth) return true;
  if (lmr_depth < 7 && f.static_eval + pawn + pawn * 3 / 2 * lmr_depth <= alpha) return true;
  return lmr_depth < 8 && static_exchange(f.side, f.position, m) < -pawn / 4 * lmr_depth * lmr_depth;
}

template <bool PV>
int Searcher::search(int alpha, int beta, int depth, int ply, bool cut_node) {
  if (depth <= 0) return qsearch<PV>(alpha, beta, ply, 0);
  Frame& f = frames_[ply + 2];
  const bool root = ply == 0;
  nodes_.fetch_add(1, std::memory_order_relaxed);
  if (nodes_.load(std::memory_order_relaxed) >= next_poll_) poll();
  if (pool_.stopped()) return 0;
  if (PV) pv_length_[ply] = ply;
  if (ply > selective_depth_) selective_depth_ = ply;
  Position& pos = f.position;
  const int side = f.side;
  const int pawn = pool_.pawn;

  if (!root) {
    const int ruled = rules_at(ply, &alpha, &beta);
    if (ruled != VALUE_NONE) return ruled;
  }

  const Move excluded = f.excluded;
  const bool singular_test = is_move(excluded);
  const uint64_t key = node_key(pos, side);
  TableEntry te;
  const bool hit = !singular_test && pool_.table->probe(key, &te);
  const int tt_value = hit ? value_from_table(te.value, ply) : VALUE_NONE;
  const uint16_t tt_move = root ? pack_move(root_moves_[pv_index_].move) : hit ? te.move : 0;
  if (!PV && hit && te.depth >= depth && tt_value != VALUE_NONE && te.bound != TableBound::NONE &&
      (te.bound == TableBound::EXACT || (te.bound == TableBound::LOWER) == (tt_value >= beta)))
    return tt_value;

  // The evaluation: always made, as the children's incremental evaluation starts from it.
  const int raw_eval = evaluate_node(ply);
  int eval = raw_eval;
  if (f.in_check) {
    f.static_eval = VALUE_NONE;
  } else {
    f.static_eval = raw_eval;
    if (hit && tt_value != VALUE_NONE && !is_mate_value(tt_value) &&
        (tt_value > eval ? te.bound == TableBound::LOWER || te.bound == TableBound::EXACT
                         : te.bound == TableBound::UPPER || te.bound == TableBound::EXACT))
      eval = tt_value;
  }
  const int two_back = frames_[ply].static_eval;
  const bool improving = !f.in_check && (two_back == VALUE_NONE || f.static_eval > two_back);
  frames_[ply + 4].killers[0] = frames_[ply + 4].killers[1] = Move{};

  if (!f.in_check && !singular_test) {
    const int early = cut_before_moves<PV>(ply, depth, alpha, beta, eval, improving, cut_node, key);
    if (early != VALUE_NONE) return early;
  }
  // Internal iterative reduction: without a table move the node is likely new and
  // less worth a full depth.
  if (IIR && !root && tt_move == 0 && depth >= 4 && (PV || cut_node)) depth -= PV ? 1 : 2;
  if (depth <= 0) return qsearch<PV>(alpha, beta, ply, 0);

  // Moves and their order.
  const int arena_mark = arena_top_;
  Move* list = move_arena_.get() + arena_top_;
  int n;
  if (root) {
    n = 0;
    for (size_t k = static_cast<size_t>(pv_index_); k < root_moves_.size(); ++k) list[n++] = root_moves_[k].move;
  } else {
    n = f.in_check ? generate_evasions(side, pos, list) : generate_moves(side, pos, list);
  }
  arena_top_ += n;
  score_moves(ply, list, n, tt_move);

  int best = -VALUE_INFINITE;
  Move best_move;
  int move_count = 0;
  int16_t quiets[64];
  int quiet_count = 0;
  int16_t captures[32];
  int capture_count = 0;
  bool skip_quiets = false;
  const bool tt_capture = tt_move != 0 && is_capture(pos, unpack_move(tt_move));
  for (int i = 0; i < n; ++i) {
    if (i < SORTED_FIRST) pick_best(list, i, n);
    else if (i == SORTED_FIRST) sort_rest(list, i, n);
    const Move m = list[i];
    if (singular_test && same_move(m, excluded)) continue;
    const bool capture = is_capture(pos, m);
    const bool quiet = !capture && !(m.promote && m.from >= 0);
    // Where alpha is a near mate only a shorter mate raises it, and that may run
    // through a check that is late in the order or loses material: a sacrifice.
    const bool seeks_mate = seeks_shorter_mate(alpha, ply);
    if (skip_quiets && quiet && m.order_score < SCORE_COUNTER && !(seeks_mate && gives_check(side, pos, m) != 0))
      continue;
    if (!root && !leaves_king_safe(side, pos, m, f.in_check)) continue;
    const bool gives = gives_check(side, pos, m) != 0;
    ++move_count;
    f.move_count = move_count;
    const int reduction = reductions(depth, move_count);

    // Pruning at shallow depth, never while every move so far loses to a mate.
    if (SHALLOW_PRUNING && !root && best > VALUE_MATED_IN_MAX) {
      const int lmr_depth = std::max(depth - 1 - reduction, 0);
      if (quiet && !gives && move_count >= (3 + depth * depth) / (improving ? 1 : 2)) {
        skip_quiets = true;
        continue;
      }
      if (!(seeks_mate && gives) && futile(ply, m, depth, lmr_depth, alpha, quiet && !gives)) continue;
    }

    // Extensions.
    int extension = 0;
    if (SINGULAR && !root && depth >= 7 && tt_move != 0 && pack_move(m) == tt_move && !singular_test && hit &&
        std::abs(tt_value) < VALUE_MATE_IN_MAX && te.bound != TableBound::UPPER && te.depth >= depth - 3 &&
        ply < 2 * root_depth_) {
      // Singular: is the table's move the only good one here?
      const int singular_beta = tt_value - depth * pawn / 16;
      f.excluded = m;
      const int v = search<false>(singular_beta - 1, singular_beta, (depth - 1) / 2, ply, cut_node);
      f.excluded = Move{};
      if (pool_.stopped()) {
        arena_top_ = arena_mark;
        return 0;
      }
      if (v < singular_beta) extension = 1;
      else if (singular_beta >= beta) {
        arena_top_ = arena_mark;
        return singular_beta;  // several moves beat beta: the node cuts anyway
      } else if (tt_value >= beta) extension = -1;
    } else if (CHECK_EXTENSION && gives && PV && ply < 2 * root_depth_) {
      extension = 1;
    }
    const int new_depth = depth - 1 + extension;

    enter_child(ply, m, gives);
    if (quiet && quiet_count < 64) quiets[quiet_count++] = static_cast<int16_t>(i);
    if (capture && capture_count < 32) captures[capture_count++] = static_cast<int16_t>(i);

    int v;
    // Checks and answers to checks are never reduced: mates run through them.
    if (REDUCTIONS && depth >= 2 && move_count > 1 + (root ? 1 : 0) && (quiet || !PV) && !gives && !f.in_check) {
      // Late moves are searched shallower first.
      int r = reduction;
      if (PV) --r;
      if (cut_node) r += 2;
      if (tt_capture) ++r;
      if (!improving) ++r;
      if (quiet) r -= std::clamp(quiet_score(ply, m), -24000, 24000) / 8000;
      const int d = std::clamp(new_depth - r, 1, new_depth + 1);
      v = -search<false>(-(alpha + 1), -alpha, d, ply + 1, true);
      if (v > alpha && d < new_depth) v = -search<false>(-(alpha + 1), -alpha, new_depth, ply + 1, !cut_node);
    } else if (!PV || move_count > 1) {
      v = -search<false>(-(alpha + 1), -alpha, new_depth, ply + 1, !cut_node);
    } else {
      v = alpha + 1;  // the first move of a PV node: searched below with the full window
    }
    if (PV && (move_count == 1 || (v > alpha && (root || v < beta)))) {
      pv_length_[ply + 1] = ply + 1;
      v = -search<true>(-beta, -alpha, new_depth, ply + 1, false);
    }
    if (pool_.stopped()) {
      arena_top_ = arena_mark;
      return 0;
    }

    if (root) record_root_move(m, v, alpha, move_count);
    if (v > best) {
      best = v;
      if (v > alpha) {
        best_move = m;
        if (PV && !root) update_pv(ply, m);
        if (v >= beta) break;
        alpha = v;
      }
    }
  }
  arena_top_ = arena_mark;

  if (move_count == 0) {
    if (singular_test) return alpha;
    // No legal move: mated. A mate by a pawn drop is the dropper's illegal move.
    const Frame& parent = frames_[ply + 1];
    return ply > 0 && parent.current_move.from == -FU && f.in_check ? mate_in(ply) : mated_in(ply);
  }

  if (is_move(best_move) && best >= beta)
    learn_from_cutoff(ply, depth, best_move, list, quiets, quiet_count, captures, capture_count);

  if (!singular_test) {
    const TableBound bound = best >= beta ? TableBound::LOWER
                             : PV && is_move(best_move) ? TableBound::EXACT
                                                        : TableBound::UPPER;
    pool_.table->store(key, value_to_table(best, ply), f.static_eval == VALUE_NONE ? 0 : f.static_eval, depth,
                         bound, pack_move(best_move));
  }
  return best;
}

void Searcher::iteration(int depth) {
  root_depth_ = depth;
  for (RootMove& rm : root_moves_) rm.previous_score = rm.score;
  const int pv_count = std::min<int>(job_->multi_pv, static_cast<int>(root_moves_.size()));
  for (pv_index_ = 0; pv_index_ < pv_count && !pool_.stopped(); ++pv_index_) {
    selective_depth_ = 0;
    const int previous = root_moves_[pv_index_].previous_score;
    int delta = pool_.pawn / 4 + std::abs(previous) / 64;
    int alpha = -VALUE_INFINITE, beta = VALUE_INFINITE;
    if (ASPIRATION && depth >= 4 && previous > -VALUE_INFINITE && !is_mate_value(previous)) {
      alpha = std::max(previous - delta, -VALUE_INFINITE);
      beta = std::min(previous + delta, VALUE_INFINITE);
    }
    while (true) {
      const int v = search<true>(alpha, beta, depth, 0, false);
      std::stable_sort(root_moves_.begin() + pv_index_, root_moves_.end(),
                       [](const RootMove& a, const RootMove& b) { return a.score > b.score; });
      if (pool_.stopped()) break;
      if (v <= alpha) {
        beta = (alpha + beta) / 2;
        alpha = std::max(v - delta, -VALUE_INFINITE);
      } else if (v >= beta) {
        beta = std::min(v + delta, VALUE_INFINITE);
      } else {
        break;
      }
      delta += delta / 2;
      if (delta > 8 * pool_.pawn) {
        alpha = -VALUE_INFINITE;
        beta = VALUE_INFINITE;
      }
    }
    if (pool_.stopped()) break;
    std::stable_sort(root_moves_.begin(), root_moves_.begin() + pv_index_ + 1,
                     [](const RootMove& a, const RootMove& b) { return a.score > b.score; });
  }
  if (!pool_.stopped()) {
    completed_moves_ = root_moves_;
    return;
  }
  // Cut short: the lines this iteration finished stand; in its first line, only a move
  // it searched to a score beats the last iteration's best.
  if (pv_index_ > 0) {
    std::stable_sort(root_moves_.begin(), root_moves_.begin() + pv_index_,
                     [](const RootMove& a, const RootMove& b) { return a.score > b.score; });
    return;
  }
  const RootMove* fresh = nullptr;
  for (const RootMove& rm : root_moves_)
    if (rm.depth == depth && rm.score > -VALUE_INFINITE && (fresh == nullptr || rm.score > fresh->score)) fresh = &rm;
  if (completed_moves_.empty()) return;
  const bool improved = fresh != nullptr && fresh->score > completed_moves_[0].score;
  RootMove best = improved ? *fresh : completed_moves_[0];
  root_moves_ = completed_moves_;
  if (improved)
    for (RootMove& rm : root_moves_)
      if (same_move(rm.move, best.move)) {
        rm = best;
        std::swap(rm, root_moves_[0]);
      }
}

void Searcher::run(const SearchJob& job) {
  job_ = &job;
  arena_top_ = 0;
  nodes_.store(0, std::memory_order_relaxed);
  next_poll_ = job.poll_nodes;
  completed_depth_ = 0;
  root_short_mate_ = false;
  null_move_min_ply_ = 0;
  last_best_ = Move{};
  last_best_score_ = 0;
  histories_->age();
  root_moves_.clear();
  completed_moves_.clear();
  for (const Move& m : job.root_moves) {
    RootMove rm;
    rm.move = m;
    rm.pv.assign(1, m);
    root_moves_.push_back(rm);
  }
  // The line: the game's last positions, then room for the search's.
  const int kept = std::min<int>(static_cast<int>(job.history.size()), REPETITION_REACH);
  line_.assign(job.history.end() - kept, job.history.end());
  line_base_ = kept;
  line_.resize(static_cast<size_t>(kept + MAX_SEARCH_PLY + 4));
  Frame& root = frames_[2];
  root.position = job.root;
  root.side = job.side;
  root.in_check = find_attacker(job.side, job.root, job.root.king_square[job.side]) != -1;
  root.excluded = Move{};
  root.plies_from_null = kept;
  LineEntry& entry = line_[line_base_];
  entry.board_key = job.root.board_key;
  std::memcpy(entry.hands, job.root.hands, 14);
  entry.in_check = root.in_check;
  for (int k = 0; k < 2; ++k) {
    frames_[k].static_eval = VALUE_NONE;
    frames_[k].piece_to = PIECE_TO_NONE;
    frames_[k].current_move = Move{};
  }
  frames_[2].killers[0] = frames_[2].killers[1] = Move{};
  frames_[3].killers[0] = frames_[3].killers[1] = Move{};
  if (root_moves_.empty()) return;
  // Helper threads start a ply deeper every other thread, so that they part ways sooner.
  for (int depth = 1 + (id_ % 2); depth <= job.max_depth && !pool_.stopped(); ++depth) {
    iteration(depth);
    if (pool_.stopped()) break;
    completed_depth_ = depth;
    root_short_mate_ = root_moves_[0].score >= mate_in(SHORT_MATE_PLIES);
    if (id_ == 0) {
      report(depth);
      if (time_to_stop(depth)) break;
    }
  }
}

void Searcher::report(int depth) const {
  if (pool_.silent) return;
  const int pv_count = std::min<int>(job_->multi_pv, static_cast<int>(root_moves_.size()));
  const int64_t elapsed = pool_.elapsed_ms();
  const uint64_t nodes = pool_.total_nodes();
  for (int k = 0; k < pv_count; ++k) {
    const RootMove& rm = root_moves_[k];
    if (rm.score == -VALUE_INFINITE) continue;
    const std::string text = info_line(depth, std::max(rm.selective_depth, depth), job_->multi_pv > 1 ? k + 1 : 0,
                                       rm.score, pool_.pawn, nodes, elapsed, pool_.table->hashfull(), rm.pv);
    std::fputs(text.c_str(), stdout);
  }
  std::fflush(stdout);
}

bool Searcher::time_to_stop(int depth) {
  const RootMove& best = root_moves_[0];
  // How settled the best move is decides how much of the soft budget is used.
  const bool changed = !same_move(best.move, last_best_);
  last_best_ = best.move;
  const int score_drop = depth > 1 ? last_best_score_ - best.score : 0;
  last_best_score_ = best.score;
  const int32_t soft = search_control.iteration_time_limit_ms.load(std::memory_order_relaxed);
  const int32_t hard = search_control.time_limit_ms.load(std::memory_order_relaxed);
  const double changes = pool_.best_move_changes + (changed && depth > 1 ? 1 : 0);
  pool_.best_move_changes /= 2;
  if (soft == INT32_MAX) return false;  // analysis, or pondering before "ponderhit"
  // A move that is the only one needs no more time, nor a mate that cannot be shorter
  // (the root has no mate at once), nor one searched twice as deep as it is long:
  // before that a shorter mate may still turn up through a reduced or pruned line.
  if (best.score >= VALUE_MATE_IN_MAX) {
    const int distance = VALUE_MATE - best.score;
    if (distance <= 3 || depth >= 2 * distance + 2) return true;
  }
  if (root_moves_.size() == 1 && depth >= 4) return true;
  // Where the soft limit is the hard one (byoyomi alone), the time left is lost anyway.
  if (soft >= hard) return false;
  double factor = std::clamp(0.5 + 0.35 * changes, 0.5, 1.6);
  if (score_drop > pool_.pawn / 2) factor *= 1.4;
  return static_cast<double>(pool_.elapsed_ms()) > soft * factor;
}

template int Searcher::search<true>(int, int, int, int, bool);
template int Searcher::search<false>(int, int, int, int, bool);
