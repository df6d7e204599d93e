// The mate solver: depth-first proof-number search (df-pn) over the attacker's checks
// and the defender's answers.
//
// Refinements on plain df-pn:
//  - 1+epsilon thresholds: the best child is searched until its number passes the second
//    best by a quarter, which cuts the back-and-forth between two close children;
//  - a defender's drops on one square (interpositions) count once in its node's proof
//    number, by the largest of them: the attacker's answer to one is mostly the answer
//    to all, and summing them made such nodes look hopeless;
//  - the attacker's disproof number is a weak sum (the largest child's plus one for each
//    other open child): checks that transpose into one position by many orders made the
//    plain sum explode, and with it the search's effort on no-mate positions;
//  - initial numbers from move counts: a new child gets 1 and the number of moves of its
//    side to move (an immediate mate or a position without checks is solved at once);
//  - hand domination and least proof hands in the table (mate_table.h);
//  - repetition: the attacker's perpetual check is no mate, so a position repeated on
//    the path is a disproof for that path only. A disproof knows the earliest position
//    of the path it rests on and is stored with the stretch of the path from there
//    (mate_table.h): it is reused on every path ending in that stretch, and holds anywhere
//    once it rests on nothing above the position itself. Proofs never rest on a
//    repetition and stay general;
//  - a depth cap (MATE_MAX_PLY): a position it leaves too few plies for any mate but one
//    at once (or, for the defender, one by answers each mated at once) is decided by a
//    look at its moves. A loss resting on the cap is "no mate
//    within h plies" (its horizon), which holds on any path for any search allowed no
//    more than h plies there;
//  - after the first proof, searches again with the cap below the mate found, on a small
//    budget, so that the line reported is short (proofs never rest on the cap, so they
//    stay general; a proof longer than the cap counts as unsolved meanwhile, and the
//    losses to the cap of one pass hold in the next, whose cap is lower).
// A given position, limits and table size give the same result and line every run.
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

#include "mate/hand.h"
#include "mate/mate_table.h"
#include "mate/move_cache.h"
#include "position/position.h"

constexpr size_t DEFAULT_MATE_HASH_MB = 64;
constexpr int MATE_MAX_PLY = 400;
constexpr int MOVE_CACHE_BITS = 14;  // 16,384 lists of up to 29 moves: 2 MB
// Plies left by the depth cap up to which a position is decided by a look at its moves:
// the attacker's mate at once, the defender's mate by answers each mated at once. (The
// attacker's mate in three took more time than the search it saved.)
constexpr int NEAR_CAP_OR = 2;
constexpr int NEAR_CAP_AND = 3;

struct MateLimits {
  uint64_t nodes = 0;          // 0: no limit
  int64_t milliseconds = -1;   // negative: no limit
  size_t hash_mb = DEFAULT_MATE_HASH_MB;
};

enum class MateStatus { MATE, NO_MATE, UNKNOWN };

struct MateResult {
  MateStatus status = MateStatus::UNKNOWN;
  std::vector<Move> line;  // MATE: attacker's check, defender's answer, ..., ending in mate
  uint64_t nodes = 0;
  int64_t milliseconds = 0;
  int hashfull = 0;
};

// Called about once a second during a solve with the figures so far.
using MateProgress = std::function<void(uint64_t nodes, int64_t milliseconds, int hashfull)>;

class MateSolver {
 public:
  // Solves whether `attacker`, to move in `p`, mates by checks alone. Stops at the limits
  // or when *stop (if given) turns true, with UNKNOWN unless already solved. The table is
  // allocated here (limits.hash_mb) and emptied for every solve.
  MateResult solve(const Position& p, int attacker, const MateLimits& limits,
                   const std::atomic<bool>* stop = nullptr, const MateProgress& progress = {});

 private:
  struct Child {
    Move move;
    uint64_t key;        // table key of the child
    uint64_t full_key;   // board, both hands and side to move, for repetitions
    MateHand hand;       // attacker's hand in the child
    int repeat_at;       // the index of the child's position on the path, or -1
    int drop_group;      // a defender's drop: the first child dropping on the same square; else -1
    uint32_t group_pn;   // for the first of a drop group: the largest pn of the group so far
    MateProbe e;         // the child's numbers, as last read from the table
  };

  uint64_t table_key(const Position& p, bool or_node) const;
  uint64_t full_key(const Position& p, bool or_node) const;
  int generate(Position& p, bool or_node, Move* list);
  // The attacker's hand that the mate of the defender (to move, mated) in `p` needs.
  MateHand mated_proof_hand(const Position& p) const;
  // A new position's entry: solved when it has no moves, else 1 and its move count.
  // With `remaining` plies left below it, as near_cap when that is decisive.
  MateProbe initialise(const Position& p, bool or_node, uint64_t key, MateHand hand, int remaining);
  // A position that the depth cap leaves `remaining` plies, at most NEAR_CAP_OR for the
  // attacker to move and NEAR_CAP_AND for the defender: solved by a plain look at its
  // moves (short_mate), stored and returned. A loss holds only for searches allowed no
  // deeper.
  MateProbe near_cap(const Position& p, bool or_node, uint64_t key, MateHand hand, int remaining);
  // The length of a mate within `plies` plies (at most 4) found by a plain look at the
  // moves, the shortest for the attacker to move; -1 when there is none, -2 when the
  // attacker has no check at all. *need: the attacker's hand the mate needs. `level`
  // picks the move list (0 for a first call).
  int short_mate(const Position& p, bool or_node, int plies, int level, MateHand* need);
  void check_limits();
  void mid(const Position& p, int depth, bool or_node, uint32_t th_phi, uint32_t th_delta);
  // Runs df-pn from `p` until it is solved or the limits stop it.
  MateProbe prove(const Position& p, bool or_node);
  // The mating line from the proven root (mate_line.cpp); false if it cannot be rebuilt.
  bool principal_line(const Position& root, std::vector<Move>* line);

  MateTable table_;
  MateMoveCache moves_;  // the lists generated last, read back when a position is expanded
  int attacker_ = 0;
  std::vector<std::vector<Child>> children_;  // by depth
  std::vector<std::vector<Position>> child_positions_;  // by depth: the children's positions
  MatePath path_;                             // full keys of the positions on the path
  std::vector<Move> scratch_;
  std::vector<Move> short_moves_[5];  // short_mate's move lists, by level
  uint64_t nodes_ = 0, next_check_ = 0, next_report_ms_ = 0;
  MateLimits limits_;
  const std::atomic<bool>* stop_ = nullptr;
  MateProgress progress_;
  int64_t start_ticks_ = 0;
  bool stopped_ = false;
  int max_ply_ = MATE_MAX_PLY;  // plies below the root the search may go (lowered to find shorter mates)
};
