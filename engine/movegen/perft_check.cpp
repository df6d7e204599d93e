/*
 * The walk plays through the tree of legal moves and compares fast or incremental results with
 * slow, independent ones at each step. check_node tests the generators and the legality filter on
 * one position and hands back its legal moves; check_move then tests one of those moves and
 * produces the position after it. walk alternates the two down to the wanted depth. The moves
 * played so far are kept in path_, so that the first failure can be reported with the way to reach
 * it.
 */
#include "movegen/perft_check.h"

#include <algorithm>
#include <vector>

#include "movegen/attacks.h"
#include "movegen/captures.h"
#include "movegen/check.h"
#include "movegen/evasions.h"
#include "movegen/exchange.h"
#include "movegen/legal.h"
#include "movegen/moves.h"
#include "position/keys.h"
#include "position/make_move.h"
#include "position/material.h"
#include "position/move_text.h"
#include "position/position_ok.h"

namespace {
// Compares just the four fields the generators write; the search's annotation bytes may differ.
bool same_record(const Move& a, const Move& b) {
  return a.from == b.from && a.to == b.to && a.piece == b.piece && a.promote == b.promote;
}

// Packs a move into one sortable number. Adding 16 keeps the negative `from` of a drop above zero,
// and the target part is at most 80 * 2 + 1 = 161, well below 4096, so the parts cannot overlap.
// The pawn drop on 5g (from -1, to 58) gives 15 * 4096 + 116 = 61556. The piece is left out
// because within one position the origin determines it.
int identity(const Move& m) {
  return (m.from + 16) * 4096 + m.to * 2 + (m.from >= 0 ? m.promote : 0);
}

// The reference legality test: make the move, then ask whether the own king is attacked.
bool legal_by_making(int side, const Position& p, const Move& m) {
  Position child = p;
  make_move(side, child, m);
  // The king square is read from `child`, since the move may have been a king move.
  return find_attacker(side, child, child.king_square[side]) == -1;
}

// Holds what one run shares: the path, the failure text and the choice of move forms. Each check
// returns false as soon as something disagrees, and callers pass that straight up, so the text
// describes the first failure only.
class Walk {
 public:
  Walk(std::string* failure, PerftMoves which) : failure_(failure), which_(which) {}

  // Checks the node and returns its legal moves (in generation order) in `legal`.
  bool check_node(int side, const Position& p, std::vector<Move>& legal) {
    std::vector<Move> full(MOVE_BUFFER_CAPACITY), scratch(MOVE_BUFFER_CAPACITY);
    const bool in_check = find_attacker(side, p, p.king_square[side]) != -1;
    const int n_full = generate_moves(side, p, full.data(), MOVE_BUFFER_CAPACITY);
    // A count equal to the capacity cannot be told from a truncated list, so it is refused before
    // the other checks rely on the list being complete.
    if (n_full >= MOVE_BUFFER_CAPACITY) return fail("generate_moves filled its buffer");

    // 1. Captures are the full list restricted to enemy-occupied destinations.
    std::vector<Move> captures;
    for (int i = 0; i < n_full; ++i) {
      int target = p.board[full[i].to];
      if (full[i].from >= 0 && (side == BLACK ? target < 0 : target > 0))
        captures.push_back(full[i]);
    }
    // The comparison is element by element, so the captures must also come in the order of the
    // full list.
    const int n_captures = generate_captures(side, p, scratch.data());
    if (n_captures != static_cast<int>(captures.size()) ||
        !std::equal(captures.begin(), captures.end(), scratch.begin(), same_record))
      return fail("generate_captures differs from the captures of generate_moves");

    // 2. Reference legal moves of the full generator.
    std::vector<Move> reference;
    for (int i = 0; i < n_full; ++i)
      if (legal_by_making(side, p, full[i])) reference.push_back(full[i]);

    // 3. Evasions leave the position alone; in check their legal moves are the same set.
    Position work = p;
    // `scratch` is reused here and must keep the evasions until step 4, which reads its candidates
    // from it when in check.
    const int n_evasions = generate_evasions(side, work, scratch.data());
    if (!same_position(work, p)) return fail("generate_evasions changed the position");
    if (!in_check && n_evasions != 0) return fail("generate_evasions without check");
    if (in_check) {
      // The evasions come in another order than the full list, so both sides are reduced to
      // numbers and sorted. Since duplicates are kept, an evasion generated twice is reported too.
      std::vector<int> a, b;
      for (const Move& m : reference) a.push_back(identity(m));
      for (int i = 0; i < n_evasions; ++i)
        if (legal_by_making(side, p, scratch[i])) b.push_back(identity(scratch[i]));
      std::sort(a.begin(), a.end());
      std::sort(b.begin(), b.end());
      if (a != b) return fail("legal evasions differ from the legal moves");
    }

    // 4. The node's list: candidates through the fast filter, as perft and
    //    generate_legal_moves take them, equal the reference filter in order.
    const Move* candidates = in_check ? scratch.data() : full.data();
    const int n_candidates = in_check ? n_evasions : n_full;
    legal.clear();
    for (int i = 0; i < n_candidates; ++i) {
      // The filter changes the board while it tests, so it gets `work`; `p` stays as the reference
      // for the comparison on the next line.
      bool fast = leaves_king_safe(side, work, candidates[i], in_check);
      if (!same_position(work, p)) return fail("leaves_king_safe changed the position");
      if (fast != legal_by_making(side, p, candidates[i]))
        return fail(std::string("leaves_king_safe wrong for ") + move_to_usi(candidates[i]));
      if (fast) legal.push_back(candidates[i]);
    }
    std::vector<Move> listed(MAX_MOVES);
    const int n_listed = generate_legal_moves(side, p, listed.data());
    if (n_listed != static_cast<int>(legal.size()) ||
        !std::equal(legal.begin(), legal.end(), listed.begin(), same_record))
      return fail("generate_legal_moves differs from the filtered candidates");
    // The forms are added only after the comparisons, because the generators do not emit them.
    // Each move gains at most one, hence twice the size, and the resize trims the rest.
    if (which_ == PerftMoves::ALL_FORMS) {
      std::vector<Move> forms(2 * legal.size());
      forms.resize(with_unpromoted_forms(side, p, legal.data(), static_cast<int>(legal.size()),
                                         forms.data()));
      legal.swap(forms);
    }
    return true;
  }

  // Checks one legal move of the node and returns the position after it in `child`.
  bool check_move(int side, const Position& p, const Move& m, Position& child) {
    const char* text = move_to_usi(m);
    std::string name = text;
    Position work = p;
    // Asked before the move is made; the answer is compared further down with an attack test on
    // the resulting position.
    const int check = gives_check(side, work, m);
    if (!same_position(work, p)) return fail("gives_check changed the position: " + name);
    // The value is ignored: only the restoring of the position is tested here.
    static_exchange(side, work, m);
    if (!same_position(work, p)) return fail("static_exchange changed the position: " + name);

    child = p;
    make_move(side, child, m);
    // make_move updates these values step by step; the copy derives them anew, so any drift shows
    // up as a difference.
    Position recomputed = child;
    compute_keys(recomputed);
    recomputed.material = compute_material(recomputed);
    find_king_squares(recomputed);
    if (!same_position(recomputed, child))
      return fail("keys, material or king squares after " + name + " differ from a recomputation");
    if (const char* broken = position_is_ok(child))
      return fail(std::string("position after ") + name + " breaks " + broken);
    const bool attacked = find_attacker(1 - side, child, child.king_square[1 - side]) != -1;
    if (attacked != (check != 0))
      return fail("gives_check says " + std::to_string(check) + " for " + name);
    return true;
  }

  // Needs a depth of at least 1. Positions after the last move are checked by check_move but not
  // by check_node, as their moves are not part of the count.
  bool walk(int side, const Position& p, int depth, uint64_t* nodes) {
    std::vector<Move> legal;
    if (!check_node(side, p, legal)) return false;
    for (const Move& m : legal) {
      Position child;
      // Pushed before the check, so that a failing move is itself part of the reported path.
      path_.push_back(m);
      if (!check_move(side, p, m, child)) return false;
      if (depth > 1) {
        if (!walk(1 - side, child, depth - 1, nodes)) return false;
      } else {
        ++*nodes;
      }
      path_.pop_back();
    }
    return true;
  }

  // Public because perft_divide_checked plays the root moves itself and has to record them here.
  std::vector<Move> path_;

 private:
  // Returns false in every case, so a check can report and leave in one statement. After 7g7f and
  // 3c3d the text starts with "7g7f 3c3d : "; at the root it starts with the colon.
  bool fail(const std::string& what) {
    std::string text;
    for (const Move& m : path_) {
      text += move_to_usi(m);
      text += ' ';
    }
    *failure_ = text + ": " + what;
    return false;
  }

  std::string* failure_;
  PerftMoves which_;
};
}  // namespace

bool check_generators(int side, const Position& p, int depth, uint64_t* nodes, std::string* failure,
                      PerftMoves which) {
  Walk walk(failure, which);
  if (depth <= 0) {
    // With no move to play the position counts as one node and no check runs. The count is added
    // to *nodes, so the caller must initialise it.
    ++*nodes;
    return true;
  }
  return walk.walk(side, p, depth, nodes);
}

int perft_divide_checked(int side, const Position& p, int depth, Move* moves, uint64_t* counts,
                         std::string* failure, PerftMoves which) {
  Walk walk(failure, which);
  std::vector<Move> legal;
  if (!walk.check_node(side, p, legal)) return -1;
  int n = 0;
  for (const Move& m : legal) {
    Position child;
    walk.path_.push_back(m);
    if (!walk.check_move(side, p, m, child)) return -1;
    uint64_t nodes = 0;
    if (depth > 1) {
      if (!walk.walk(1 - side, child, depth - 1, &nodes)) return -1;
    } else {
      nodes = 1;
    }
    walk.path_.pop_back();
    // Entries are stored as soon as their subtree has passed, so after a return of -1 the arrays
    // may already hold earlier root moves.
    moves[n] = m;
    counts[n++] = nodes;
  }
  return n;
}
