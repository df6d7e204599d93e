// Transposition table: one slot per index, one table per side to move. Every
// entry carries the game ply of its last store; entries of earlier plies still
// supply hash moves but never a cutoff, and any store overwrites them.
#pragma once
#include <cstddef>
#include <cstdint>

#include "position/game_state.h"
#include "position/move.h"
#include "position/position.h"
#include "search/scores.h"

constexpr int8_t BOUND_LOWER = -1;  // the value was at or above beta
constexpr int8_t BOUND_EXACT = 0;   // strictly between alpha and beta
constexpr int8_t BOUND_UPPER = 1;   // at or below alpha

constexpr int TT_BITS = 19;  // the default size: 2 x 2^19 slots, 56 MB
constexpr uint32_t TT_SLOTS = 1u << TT_BITS;
constexpr uint64_t TT_MASK = TT_SLOTS - 1;

// Layout (56 bytes):
//   0 key          uint64  full position_key of the stored position
//   8 value        int32   score for the side to move
//  12 depth        int8    remaining depth in quarter plies; -1 when emptied
//  13 bound        int8    BOUND_UPPER / BOUND_EXACT / BOUND_LOWER
//  14 written      uint8   1 once stored to since the last tt_clear (tt_clear's own list)
//  16 best_move    Move    the move of the latest store (all 16 bytes)
//  32 second_move  Move    the previous best_move, or from = MOVE_NONE
//  48 stamp        int16   low 16 bits of game_ply at the latest store
struct TTEntry {
  uint64_t key;
  int32_t value;
  int8_t depth;
  int8_t bound;
  uint8_t written;
  Move best_move;
  Move second_move;
  int16_t stamp;
};
static_assert(sizeof(TTEntry) == 56);
static_assert(offsetof(TTEntry, value) == 8);
static_assert(offsetof(TTEntry, depth) == 12);
static_assert(offsetof(TTEntry, bound) == 13);
static_assert(offsetof(TTEntry, written) == 14);
static_assert(offsetof(TTEntry, best_move) == 16);
static_assert(offsetof(TTEntry, second_move) == 32);
static_assert(offsetof(TTEntry, stamp) == 48);

// The two tables (one per side to move) of tt_mask + 1 slots each; the
// default size lives in static storage, other sizes on the heap.
extern TTEntry* tt_slots[2];
extern uint64_t tt_mask;
extern int32_t shash_hit;  // cutoffs taken from the table; never reset by the search

// Sets the size of both tables together to the largest power of two of slots
// that fits `megabytes` (at least 1 MB; the default size for 56) and empties
// them. False, keeping the current tables, when the memory cannot be had.
bool tt_resize(int32_t megabytes);

// Megabytes that tt_resize takes for the default size.
constexpr int32_t TT_DEFAULT_MB = static_cast<int32_t>(2ull * TT_SLOTS * 56 / (1024 * 1024));

// Empties every slot of both tables (key, value, stamp 0; depth -1). Bounds
// and moves are left as they are.
void tt_clear();

// Stores value for (key, side), its bound classified against (alpha, beta).
// A slot written at the current game ply resists a shallower store, and any
// store of +-REPETITION_VALUE, whatever position it holds.
void tt_store(uint64_t key, int side, int32_t value, int32_t alpha, int32_t beta, int32_t depth,
              const Move& move);

// Looks (key, side) up. On a key match hm1/hm2 receive the slot's two moves,
// otherwise moves with from = MOVE_NONE. Returns true (and *value) when the
// entry cuts: deep enough, stored at this game ply, value fits its bound, and
// the node has a null window. A cut counts in shash_hit.
inline bool tt_probe(uint64_t key, int side, int32_t alpha, int32_t beta, int32_t depth, Move* hm1,
                     Move* hm2, int32_t* value) {
  const TTEntry& e = tt_slots[side][key & tt_mask];
  if (e.key != key) {
    hm1->from = MOVE_NONE;
    hm2->from = MOVE_NONE;
    return false;
  }
  *hm1 = e.best_move;
  *hm2 = e.second_move;
  if (e.depth < depth || static_cast<int32_t>(e.stamp) != game_ply || beta != alpha + 1)
    return false;
  const bool fits = (e.value <= alpha && e.bound == BOUND_UPPER) ||
                    (alpha < e.value && e.value < beta && e.bound == BOUND_EXACT) ||
                    (e.value >= beta && e.bound == BOUND_LOWER);
  if (!fits) return false;
  ++shash_hit;
  *value = e.value;
  return true;
}

// Enters a line (at most 16 moves, up to its first MOVE_NONE) into the table
// from `start` with `side` to move: move j of n is stored with depth
// 4 x (n - j) and an upper bound of -INFINITE_SCORE, so that the next search
// tries it first. The walk stops at the first move that is not legal where it
// stands. `start` is not changed.
void tt_seed_line(int side, const Position& start, const Move* line);
