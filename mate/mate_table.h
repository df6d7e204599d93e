// The mate solver's transposition table: proof and disproof numbers per position, with
// hand domination and path-bound disproofs.
//
// Positions are keyed by board and side to move only; the attacker's hand is stored in
// the entry. Within one solve the pieces on the board and in both hands add up to a fixed
// set, so the board and the attacker's hand determine the defender's hand. That gives
// domination: a position proven with attacker hand H is proven with any hand that covers
// H (the defender then holds less, and drops are the only moves a hand adds); a position
// disproven with hand H is disproven with any hand H covers.
//
// A disproof that rests on a repetition (the attacker's perpetual check fails only
// because the line came back to a position of the current path) holds on that path
// alone: it is stored with the key of the path and read on that path only.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>

#include "mate/hand.h"

constexpr uint32_t MATE_INFINITE = 0x40000000;  // a proof or disproof number meaning "never"

struct MateEntry {
  uint64_t key = 0;       // board key with the side to move folded in; 0 = empty slot
  uint64_t path_key = 0;  // non-zero: a disproof valid on the path with this key only
  MateHand hand;          // attacker's hand (of a proof: the least hand that proves it)
  uint32_t pn = 1, dn = 1;
  uint32_t effort = 0;    // nodes spent below the entry, for replacement
  uint16_t length = 0;    // proven: plies to mate along the proof found (an upper bound)
  uint16_t unused = 0;
};

// What a probe tells about one position.
struct MateProbe {
  uint32_t pn = 1, dn = 1;
  uint16_t length = 0;       // when pn == 0
  bool path_bound = false;   // a disproof that holds on this path only
  bool known = false;        // an entry for this very position (or a solved dominating one)
  MateHand proof_hand;       // when pn == 0: the hand the proof needs
};

class MateTable {
 public:
  // An empty table of about `megabytes` (at least one bucket; the one held is kept when
  // it has that size); false when there is no memory at all.
  bool allocate(size_t megabytes);
  void clear();

  // The table's knowledge of the position (`key`, attacker `hand`) reached by path
  // `path_key`. A proof longer than `max_length` plies counts as unsolved (known, 1 and 1).
  MateProbe probe(uint64_t key, MateHand hand, uint64_t path_key, int max_length = 0xFFFF) const;

  // Stores unsolved numbers for (key, hand).
  void store_unsolved(uint64_t key, MateHand hand, uint32_t pn, uint32_t dn, uint32_t effort);
  // Stores a proof: proven for every hand covering `proof_hand`, `length` plies to mate.
  void store_proof(uint64_t key, MateHand hand, MateHand proof_hand, uint16_t length, uint32_t effort);
  // Stores a disproof for every hand that `hand` covers; on path `path_key` only when not 0.
  void store_disproof(uint64_t key, MateHand hand, uint64_t path_key, uint32_t effort);

  // Used entries per mille among the first buckets.
  int hashfull() const;
  size_t entry_count() const { return buckets_ * BUCKET; }

 private:
  static constexpr int BUCKET = 8;
  MateEntry* bucket_of(uint64_t key) const { return table_.get() + (key & (buckets_ - 1)) * BUCKET; }
  // The slot for (key, hand): the unproven entry already holding it, else an empty or the
  // least valuable one.
  MateEntry* slot(uint64_t key, MateHand hand);

  std::unique_ptr<MateEntry[]> table_;
  size_t buckets_ = 0;
  size_t megabytes_ = 0;
};
