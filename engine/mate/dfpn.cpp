#include "mate/dfpn.h"

#include <algorithm>
#include <chrono>

#include "mate/check_moves.h"
#include "mate/evasion_moves.h"
#include "mate/king_escapes.h"
#include "movegen/attacks.h"
#include "movegen/geometry.h"
#include "position/make_move.h"

namespace {
// Folded into the keys of positions with the defender to move.
constexpr uint64_t DEFENDER_TO_MOVE = 0x9E3779B97F4A7C15ULL;
// Folded into the move cache's keys when WHITE attacks.
constexpr uint64_t WHITE_ATTACKS = 0xC2B2AE3D27D4EB4FULL;
constexpr int CHECK_INTERVAL = 1024;  // nodes between two looks at the clock and the stop flag

int64_t now_ns() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// A number below "never": unsolved sums stay unsolved.
inline uint32_t capped(uint64_t n) { return n >= MATE_INFINITE ? MATE_INFINITE - 1 : static_cast<uint32_t>(n); }

// The hand type a capture by the attacker adds to its hand (0 when none).
inline int captured_type(const Position& p, const Move& m) {
  if (m.from < 0 || p.board[m.to] == 0) return 0;
  const int code = p.board[m.to];
  return hand_slot[code < 0 ? -code : code] + 1;
}

// The attacker's hand a proof needs before its check m, from the hand it needs after: a
// dropped piece was in the hand, a captured one was not yet.
inline MateHand hand_before_check(const Position& p, const Move& m, MateHand after) {
  if (m.from < 0) {
    after.add(-m.from);
  } else if (const int t = captured_type(p, m); t != 0 && after.count(t) > 0) {
    after.remove(t);
  }
  return after;
}
}  // namespace

uint64_t MateSolver::table_key(const Position& p, bool or_node) const {
  return p.board_key ^ (or_node ? 0 : DEFENDER_TO_MOVE);
}

uint64_t MateSolver::full_key(const Position& p, bool or_node) const {
  return position_key(p) ^ (or_node ? 0 : DEFENDER_TO_MOVE);
}

int MateSolver::generate(Position& p, bool or_node, Move* list) {
  // The side to move and the generator follow from or_node and the attacker.
  const uint64_t key = full_key(p, or_node) ^ (attacker_ == WHITE ? WHITE_ATTACKS : 0);
  int n = moves_.find(key, list);
  if (n >= 0) return n;
  n = or_node ? generate_checks(attacker_, p, list) : generate_mate_evasions(1 - attacker_, p, list);
  moves_.keep(key, list, n);
  return n;
}

MateHand MateSolver::mated_proof_hand(const Position& p) const {
  // A drop between a distant checker and the king could have saved the defender had it
  // held the piece: the proof needs every piece type the defender lacks to stay with the
  // attacker. An adjacent or knight check leaves no square between.
  const int defender = 1 - attacker_;
  const int k = p.king_square[defender];
  const int q = find_attacker(defender, p, k);
  MateHand proof;
  if (q < 0) return proof;
  const bool adjacent = (q / 9 - k / 9) * (q / 9 - k / 9) <= 1 && (q % 9 - k % 9) * (q % 9 - k % 9) <= 1;
  if (adjacent || line_relation[BLACK][q][k] == 0) return proof;
  const MateHand held = MateHand::of(p, attacker_);
  for (int type = FU; type <= HI; ++type)
    if (p.hands[defender * 7 + type - 1] == 0) proof.set(type, held.count(type));
  return proof;
}

int MateSolver::short_mate(const Position& p, bool or_node, int plies, int level, MateHand* need) {
  ++nodes_;
  Position work = p;
  Move* list = short_moves_[level].data();
  if (!or_node) {
    if (plies < 2) {
      if (has_legal_evasion(1 - attacker_, work)) return -1;
      *need = mated_proof_hand(p);
      return 0;
    }
    const int n = generate(work, false, list);
    MateHand proof = mated_proof_hand(p);
    int longest = 0;
    for (int i = 0; i < n; ++i) {
      Position child = p;
      make_move(1 - attacker_, child, list[i]);
      MateHand h;
      const int l = short_mate(child, true, plies - 1, level + 1, &h);
      if (l < 0) return -1;
      proof = hand_max(proof, h);
      longest = std::max(longest, l + 1);
    }
    *need = proof;
    return longest;
  }
  const int n = generate(work, true, list);
  if (n == 0) return -2;
  const SquareSet free = king_free_squares(1 - attacker_, p);
  for (int pass = 0; pass < (plies >= 3 ? 2 : 1); ++pass) {
    for (int i = 0; i < n; ++i) {
      const Move m = list[i];
      // A check that leaves the king a free square mates not at once.
      if (pass == 0 && keeps_free_square(attacker_, p, m, free)) continue;
      Position child = p;
      make_move(attacker_, child, m);
      int l = 0;
      if (pass == 0) {
        // Mates at once first: the shortest.
        if (has_legal_evasion(1 - attacker_, child)) continue;
        *need = mated_proof_hand(child);
      } else {
        l = short_mate(child, false, plies - 1, level + 1, need);
        if (l < 0) continue;
      }
      *need = hand_before_check(p, m, *need);
      return l + 1;
    }
  }
  return -1;
}

MateProbe MateSolver::near_cap(const Position& p, bool or_node, uint64_t key, MateHand hand, int remaining) {
  MateHand need;
  const int length = short_mate(p, or_node, remaining, 0, &need);
  if (length >= 0) {
    table_.store_proof(key, hand, need, static_cast<uint16_t>(length), 1);
    return MateProbe{0, MATE_INFINITE, static_cast<uint16_t>(length), 0, true, need};
  }
  // Every mate within the plies left was looked for; the next possible one is of the
  // other parity (the attacker's are odd, the defender's even).
  const int next = remaining + 1 + ((remaining + 1) % 2 == (or_node ? 0 : 1) ? 1 : 0);
  const uint16_t horizon = length == -2 ? MATE_NO_HORIZON : static_cast<uint16_t>(next - 1);
  table_.store_disproof(key, hand, path_, 0, 0, 1, horizon);
  return MateProbe{MATE_INFINITE, 0, 0, 0, true, {}, horizon};
}

MateProbe MateSolver::initialise(const Position& p, bool or_node, uint64_t key, MateHand hand, int remaining) {
  if (remaining <= (or_node ? NEAR_CAP_OR : NEAR_CAP_AND)) return near_cap(p, or_node, key, hand, remaining);
  Position work = p;
  const int n = generate(work, or_node, scratch_.data());
  ++nodes_;
  if (n == 0) {
    if (or_node) {
      table_.store_disproof(key, hand, path_, 0, 0, 1);
      return MateProbe{MATE_INFINITE, 0, 0, 0, true, {}};
    }
    const MateHand proof = mated_proof_hand(p);
    table_.store_proof(key, hand, proof, 0, 1);
    return MateProbe{0, MATE_INFINITE, 0, 0, true, proof};
  }
  // phi 1, delta = the number of moves of the side to move.
  const uint32_t pn = or_node ? 1 : static_cast<uint32_t>(n);
  const uint32_t dn = or_node ? static_cast<uint32_t>(n) : 1;
  table_.store_unsolved(key, hand, pn, dn, 1);
  return MateProbe{pn, dn, 0, 0, true, {}};
}

void MateSolver::check_limits() {
  next_check_ = nodes_ + CHECK_INTERVAL;
  // A node budget ends on its very node: the shorter-line phase's budget is small.
  if (limits_.nodes > nodes_ && limits_.nodes < next_check_) next_check_ = limits_.nodes;
  const int64_t ms = (now_ns() - start_ticks_) / 1000000;
  if (limits_.nodes != 0 && nodes_ >= limits_.nodes) stopped_ = true;
  if (limits_.milliseconds >= 0 && ms >= limits_.milliseconds) stopped_ = true;
  if (stop_ != nullptr && stop_->load(std::memory_order_relaxed)) stopped_ = true;
  if (progress_ && ms >= static_cast<int64_t>(next_report_ms_)) {
    next_report_ms_ = ms + 1000;
    progress_(nodes_, ms, table_.hashfull());
  }
}

void MateSolver::mid(const Position& p, int depth, bool or_node, uint32_t th_phi, uint32_t th_delta) {
  const uint64_t key = table_key(p, or_node);
  const MateHand hand = MateHand::of(p, attacker_);
  const uint64_t nodes_before = nodes_;
  if (nodes_ >= next_check_) check_limits();
  if (stopped_) return;
  ++nodes_;

  // Too near the depth cap for a mate other than at once: decided by a look at the moves.
  if (max_ply_ - depth <= (or_node ? NEAR_CAP_OR : NEAR_CAP_AND)) {
    near_cap(p, or_node, key, hand, max_ply_ - depth);
    return;
  }

  // 1. The children, with their keys and whether they repeat the path.
  std::vector<Child>& kids = children_[depth];
  Position work = p;
  const int n = generate(work, or_node, scratch_.data());
  kids.resize(n);
  const int mover = or_node ? attacker_ : 1 - attacker_;
  path_.push(full_key(p, or_node));
  for (int i = 0; i < n; ++i) {
    kids[i].move = scratch_[i];  // initialise reuses scratch_
    kids[i].drop_group = -1;
    if (or_node || scratch_[i].from >= 0) continue;
    for (int j = 0; j <= i && kids[i].drop_group < 0; ++j)
      if (scratch_[j].from < 0 && scratch_[j].to == scratch_[i].to) kids[i].drop_group = j;
  }
  // The children's positions first, their buckets asked for, then the probes: the table
  // is far larger than the caches, and the probes' waits overlap.
  std::vector<Position>& positions = child_positions_[depth];
  if (positions.size() < static_cast<size_t>(n)) positions.resize(n);
  for (int i = 0; i < n; ++i) {
    Child& c = kids[i];
    Position& child = positions[i];
    child = p;
    make_move(mover, child, c.move);
    c.key = table_key(child, !or_node);
    table_.prefetch(c.key);
  }
  for (int i = 0; i < n; ++i) {
    Child& c = kids[i];
    const Position& child = positions[i];
    c.full_key = full_key(child, !or_node);
    c.hand = MateHand::of(child, attacker_);
    c.repeat_at = path_.find(c.full_key);
    if (c.repeat_at >= 0) {
      c.e = MateProbe{MATE_INFINITE, 0, 0, static_cast<uint16_t>(depth + 1 - c.repeat_at), true, {}};
      continue;
    }
    c.e = table_.probe(c.key, c.hand, path_, depth + 1, max_ply_ - depth - 1);
    if (!c.e.known) c.e = initialise(child, !or_node, c.key, c.hand, max_ply_ - depth - 1);
  }

  // 2. Search the most promising child until this node passes a threshold.
  while (true) {
    uint32_t phi = MATE_INFINITE;   // min of the children's delta
    uint64_t delta = 0;             // sum of the children's phi
    uint32_t largest = 0;           // the largest child phi, and how many are not 0
    uint64_t open = 0;
    int best = -1;
    uint32_t best_phi = 0, best_delta = MATE_INFINITE, second_delta = MATE_INFINITE;
    // Of the children lost for their side to move: the earliest path index their losses
    // rest on (an OR node's disproof needs them all), and the latest (an AND node's needs
    // one, the most general).
    int earliest_rest = depth + 1, latest_rest = -1;
    // Their horizons: an OR node's loss holds as far as its shortest-sighted child's plus
    // one; an AND node's as far as that of the child whose loss it takes.
    int least_horizon = MATE_NO_HORIZON, latest_horizon = 0;
    uint16_t length = 0;
    int length_child = -1;
    MateHand proof_hand;
    bool any_phi_infinite = false;
    for (int i = 0; i < n; ++i) {
      const Child& c = kids[i];
      const MateProbe& e = c.e;
      // The child's numbers as phi and delta of the child's side to move.
      const uint32_t c_phi = or_node ? e.dn : e.pn;
      const uint32_t c_delta = or_node ? e.pn : e.dn;
      if (e.dn == 0) {
        // A loss resting on nothing above the child rests at most on the child.
        const int rest = e.stretch_length == 0 ? depth + 1 : depth + 1 - e.stretch_length;
        earliest_rest = std::min(earliest_rest, rest);
        least_horizon = std::min<int>(least_horizon, e.horizon);
        if (rest > latest_rest || (rest == latest_rest && e.horizon > latest_horizon)) latest_horizon = e.horizon;
        latest_rest = std::max(latest_rest, rest);
      }
      if (e.pn == 0) {
        // Proven child: the attacker's hand its proof needs here, and its length.
        MateHand need = e.proof_hand;
        if (or_node) {
          need = hand_before_check(p, c.move, need);
          if (length_child < 0 || e.length < length) {
            length = e.length;
            length_child = i;
            proof_hand = need;
          }
        } else {
          if (length_child < 0 || e.length > length) {
            length = e.length;
            length_child = i;
          }
          proof_hand = hand_max(proof_hand, need);
        }
      }
      if (c_phi >= MATE_INFINITE) any_phi_infinite = true;
      if (c_delta < best_delta) {
        second_delta = best_delta;
        best_delta = c_delta;
        best_phi = c_phi;
        best = i;
      } else if (c_delta < second_delta) {
        second_delta = c_delta;
      }
      phi = std::min(phi, c_delta);
      if (c_phi != 0) {
        ++open;
        largest = std::max(largest, c_phi);
      }
      if (c.drop_group < 0) {
        delta += c_phi;
      } else if (c.drop_group == i) {
        kids[i].group_pn = c_phi;
        delta += c_phi;
      } else if (c_phi > kids[c.drop_group].group_pn) {
        delta += c_phi - kids[c.drop_group].group_pn;
        kids[c.drop_group].group_pn = c_phi;
      }
    }
    // The attacker's disproof number is a weak sum: the largest child's number plus one
    // for each other child still open. Checks that reach one position by several
    // orders counted it once per order, and the plain sum grew without bound; the
    // defender's proof number stays the plain sum, which guides the proofs better.
    // (The attacker's children form no drop groups.)
    if (or_node) delta = open == 0 ? 0 : largest + open - 1;
    // Only a child that is lost for its side to move makes the sum infinite.
    const uint32_t node_delta = any_phi_infinite ? MATE_INFINITE : capped(delta);
    const uint32_t pn = or_node ? phi : node_delta;
    const uint32_t dn = or_node ? node_delta : phi;
    const uint32_t effort = capped(nodes_ - nodes_before);

    if (pn == 0) {
      if (!or_node) {
        // The answers not tried yet are the interpositions with pieces the defender lacked.
        const MateHand lacked = mated_proof_hand(p);
        proof_hand = hand_max(proof_hand, lacked);
      }
      // A mated defender (no answers) is a proof of length 0.
      const int plies = length_child < 0 ? 0 : length + 1;
      table_.store_proof(key, hand, proof_hand, static_cast<uint16_t>(plies), effort);
      break;
    }
    if (dn == 0) {
      // The attacker lost every check (OR) or one answer wins (AND). The loss holds
      // anywhere when it rests on no position above this one.
      const int rest = or_node ? earliest_rest : latest_rest;
      const int child_horizon = or_node ? least_horizon : latest_horizon;
      const uint16_t horizon = child_horizon >= MATE_NO_HORIZON - 1 ? MATE_NO_HORIZON : child_horizon + 1;
      table_.store_disproof(key, hand, path_, depth, rest >= depth ? 0 : depth - rest, effort, horizon);
      break;
    }
    if (phi >= th_phi || node_delta >= th_delta) {
      table_.store_unsolved(key, hand, pn, dn, effort);
      break;
    }

    // 3. Thresholds of the best child: its phi may grow until this node's delta reaches
    //    th_delta; its delta until it passes the second best by epsilon (or th_phi).
    // (A drop counts in node_delta by its group's largest pn.)
    const int group = kids[best].drop_group;
    const uint32_t own = group < 0 ? best_phi : kids[group].group_pn;
    const uint64_t others = or_node ? open - (own > 0 ? 1 : 0) : node_delta - own;
    const uint32_t child_th_phi = static_cast<uint32_t>(th_delta - others);
    const uint64_t second = second_delta;
    // Not capped below "never": once the numbers saturate, a threshold equal to the
    // child's own number would send it back at once, and this node would loop for ever.
    const uint32_t child_th_delta =
        static_cast<uint32_t>(std::min<uint64_t>({th_phi, second + second / 4 + 1, MATE_INFINITE}));
    mid(positions[best], depth + 1, !or_node, child_th_phi, child_th_delta);
    if (stopped_) break;
    // Only the child searched is read again: a sibling that a transposition below changed
    // is seen when this node is searched next.
    Child& searched = kids[best];
    searched.e = table_.probe(searched.key, searched.hand, path_, depth + 1, max_ply_ - depth - 1);
  }
  path_.pop();
}

MateProbe MateSolver::prove(const Position& p, bool or_node) {
  const uint64_t key = table_key(p, or_node);
  const MateHand hand = MateHand::of(p, attacker_);
  MateProbe e = table_.probe(key, hand, path_, 0, max_ply_);
  while (!stopped_ && e.pn != 0 && e.dn != 0) {
    mid(p, 0, or_node, MATE_INFINITE, MATE_INFINITE);
    e = table_.probe(key, hand, path_, 0, max_ply_);
  }
  return e;
}

MateResult MateSolver::solve(const Position& p, int attacker, const MateLimits& limits,
                             const std::atomic<bool>* stop, const MateProgress& progress) {
  MateResult result;
  attacker_ = attacker;
  limits_ = limits;
  stop_ = stop;
  progress_ = progress;
  start_ticks_ = now_ns();
  nodes_ = 0;
  next_check_ = 0;
  next_report_ms_ = 1000;
  stopped_ = false;
  path_.clear();
  scratch_.resize(MATE_MOVES_CAPACITY);
  // Sized once: a child list is referenced while deeper plies use theirs.
  children_.resize(MATE_MAX_PLY + 1);
  child_positions_.resize(MATE_MAX_PLY + 1);
  for (auto& list : short_moves_) list.resize(MATE_MOVES_CAPACITY);
  if (!table_.allocate(limits.hash_mb == 0 ? 1 : limits.hash_mb)) return result;
  moves_.allocate(MOVE_CACHE_BITS);

  max_ply_ = MATE_MAX_PLY;
  const MateProbe root = prove(p, true);
  if (root.pn == 0) {
    // Shorter mates: search again with the depth capped below the mate found, on a budget
    // of the first proof's nodes, at least 300 (and within the caller's limits). Most of a
    // budget goes to passes that find nothing shorter; twice the first proof with at least
    // 500 made the median bench position about a sixth dearer for lines 2% shorter (2,049
    // plies over the 217 fixture mates instead of 2,087). Four times, with at least 20,000
    // nodes, made a mate of 9 to 13 plies cost 23 ms at the median instead of 4.
    const MateLimits caller = limits_;
    const uint64_t budget_end = nodes_ + std::max<uint64_t>(nodes_, 300);
    if (limits_.nodes == 0 || limits_.nodes > budget_end) limits_.nodes = budget_end;
    next_check_ = std::min(next_check_, limits_.nodes);
    for (int length = root.length; length > 1 && !stopped_;) {
      max_ply_ = length - 2;
      const MateProbe shorter = prove(p, true);
      if (shorter.pn != 0) break;
      length = shorter.length;
    }
    max_ply_ = MATE_MAX_PLY;
    limits_ = caller;
    if (principal_line(p, &result.line)) result.status = MateStatus::MATE;
  } else if (root.dn == 0) {
    result.status = MateStatus::NO_MATE;
  }
  result.nodes = nodes_;
  result.milliseconds = (now_ns() - start_ticks_) / 1000000;
  result.hashfull = table_.hashfull();
  return result;
}
