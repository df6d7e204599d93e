// Rebuilding the mating line from the table after the root is proven: the attacker takes
// the check with the shortest proof known, the defender the answer with the longest one.
#include <algorithm>

#include "mate/dfpn.h"
#include "mate/evasion_moves.h"
#include "mate/king_escapes.h"
#include "position/make_move.h"

bool MateSolver::principal_line(const Position& root, std::vector<Move>* line) {
  // Rebuilding may need to prove a position again whose entry was replaced; it gets its
  // own budget, but a stop request still ends it.
  stopped_ = false;
  limits_.nodes = limits_.nodes == 0 ? 0 : nodes_ + std::max<uint64_t>(nodes_, 100000);
  if (limits_.milliseconds >= 0) limits_.milliseconds += 1000;
  if (limits_.nodes != 0) next_check_ = std::min(next_check_, limits_.nodes);

  std::vector<Move> moves(MATE_MOVES_CAPACITY);
  std::vector<uint64_t> seen;
  Position p = root;
  bool or_node = true;
  line->clear();
  for (int ply = 0; ply < 2 * MATE_MAX_PLY; ++ply) {
    seen.push_back(full_key(p, or_node));
    Position work = p;
    const int n = generate(work, or_node, moves.data());
    if (!or_node && n == 0) return true;
    const int mover = or_node ? attacker_ : 1 - attacker_;
    int chosen = -1;
    uint16_t chosen_length = 0;
    Position chosen_child;
    // A mate at once is the shortest, then one in three; positions near the depth cap are
    // proven by such a look at the moves and never expanded, so their children are not in
    // the table.
    const SquareSet free = or_node ? king_free_squares(1 - attacker_, p) : SquareSet{};
    for (int plies = 0; plies <= 2 && or_node && chosen < 0; plies += 2) {
      for (int i = 0; i < n && chosen < 0; ++i) {
        if (plies == 0 && keeps_free_square(attacker_, p, moves[i], free)) continue;
        Position child = p;
        make_move(mover, child, moves[i]);
        MateHand need;
        if (short_mate(child, false, plies, 0, &need) >= 0) {
          chosen = i;
          chosen_child = child;
        }
      }
    }
    for (int pass = 0; pass < 2 && chosen < 0; ++pass) {
      for (int i = 0; i < n; ++i) {
        Position child = p;
        make_move(mover, child, moves[i]);
        if (std::find(seen.begin(), seen.end(), full_key(child, !or_node)) != seen.end()) continue;
        MateProbe e = table_.probe(table_key(child, !or_node), MateHand::of(child, attacker_), path_, 0);
        // Second pass: prove again what the table lost (every answer of the defender, the
        // attacker's checks in order until one is proven).
        if (e.pn != 0 && e.dn != 0 && (pass == 1 || !or_node)) e = prove(child, !or_node);
        if (e.pn != 0) {
          if (!or_node) return false;  // an answer the mate does not cover
          continue;
        }
        const bool better = chosen < 0 || (or_node ? e.length < chosen_length : e.length > chosen_length);
        if (better) {
          chosen = i;
          chosen_length = e.length;
          chosen_child = child;
        }
        if (pass == 1) break;
      }
    }
    if (chosen < 0) return false;
    line->push_back(moves[chosen]);
    p = chosen_child;
    or_node = !or_node;
  }
  return false;
}
