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
// A disproof that rests on repetitions (the attacker's perpetual check fails only because
// the line came back to a position of the current path) holds wherever the positions it
// came back to are on the path. It is stored with the stretch of the path from the
// earliest of them down to the position, and read on any path that ends in the same
// stretch.
//
// A disproof that rests on the solver's depth cap has a horizon: no mate within that
// many plies. It is read only by searches allowed no more plies below the position.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "mate/hand.h"
#include "mate/mate_path.h"

constexpr uint32_t MATE_INFINITE = 0x40000000;  // a proof or disproof number meaning "never"
// The horizon of a disproof that holds however many plies the search may go.
constexpr uint16_t MATE_NO_HORIZON = 0xFFFF;

struct MateEntry {
  uint64_t key = 0;       // board key with the side to move folded in; 0 = empty slot
  uint64_t stretch = 0;   // a disproof resting on repetitions: the hash of its stretch
  MateHand hand;          // attacker's hand (of a proof: the least hand that proves it)
  uint32_t pn = 1, dn = 1;
  uint32_t effort = 0;    // nodes spent below the entry, for replacement
  uint16_t length = 0;    // proven: plies to mate along the proof found (an upper bound)
  uint16_t generation = 0;  // the solve that wrote it; an entry of an earlier solve is empty
  uint16_t stretch_length = 0;  // positions in the stretch; 0: the disproof holds anywhere
  uint16_t horizon = MATE_NO_HORIZON;  // a disproof: no mate within this many plies (a depth cap)
};

// What a probe tells about one position.
struct MateProbe {
  uint32_t pn = 1, dn = 1;
  uint16_t length = 0;       // when pn == 0
  uint16_t stretch_length = 0;  // a disproof that holds only below this many positions of the path
  bool known = false;        // an entry for this very position (or a solved dominating one)
  MateHand proof_hand;       // when pn == 0: the hand the proof needs
  uint16_t horizon = MATE_NO_HORIZON;  // when dn == 0: the loss holds for searches this deep or less
};

class MateTable {
 public:
  // An empty table of about `megabytes` (at least one bucket; the one held is kept when
  // it has that size); false when there is no memory at all.
  bool allocate(size_t megabytes);
  // Empties the table in constant time: entries of earlier solves count as empty. A short
  // solve then costs nothing for the memory it never touches.
  void clear();

  // The table's knowledge of the position (`key`, attacker `hand`) at index `depth` of
  // `path` (the positions before it are the path's first `depth`), for a search that may
  // go `max_length` plies further. A proof longer than that counts as unsolved (known, 1
  // and 1); a disproof whose horizon is shorter counts as nothing.
  MateProbe probe(uint64_t key, MateHand hand, const MatePath& path, int depth, int max_length = 0xFFFF) const;

  // Stores unsolved numbers for (key, hand).
  void store_unsolved(uint64_t key, MateHand hand, uint32_t pn, uint32_t dn, uint32_t effort);
  // Stores a proof: proven for every hand covering `proof_hand`, `length` plies to mate.
  void store_proof(uint64_t key, MateHand hand, MateHand proof_hand, uint16_t length, uint32_t effort);
  // Stores a disproof for every hand that `hand` covers. When `stretch_length` is not 0,
  // only for this very hand and below the last `stretch_length` positions before `depth`
  // on `path`. A `horizon` says that the disproof rests on a depth cap: there is no mate
  // within that many plies, and it holds for searches allowed no more.
  void store_disproof(uint64_t key, MateHand hand, const MatePath& path, int depth, int stretch_length,
                      uint32_t effort, uint16_t horizon = MATE_NO_HORIZON);

  // Asks the memory for the bucket of `key` ahead of a probe.
  void prefetch(uint64_t key) const {
    const char* b = reinterpret_cast<const char*>(bucket_of(key));
    for (size_t offset = 0; offset < BUCKET * sizeof(MateEntry); offset += 64) __builtin_prefetch(b + offset);
  }

  // Used entries per mille among the first buckets.
  int hashfull() const;
  size_t entry_count() const { return buckets_ * BUCKET; }

 private:
  static constexpr int BUCKET = 8;
  MateEntry* bucket_of(uint64_t key) const { return table_.get() + (key & (buckets_ - 1)) * BUCKET; }
  bool holds(const MateEntry& e, uint64_t key) const { return e.key == key && e.generation == generation_; }
  bool empty(const MateEntry& e) const { return e.key == 0 || e.generation != generation_; }
  // The slot for (key, hand): the unproven entry already holding it, else an empty or the
  // least valuable one.
  MateEntry* slot(uint64_t key, MateHand hand);

  struct Free {
    void operator()(MateEntry* p) const { std::free(p); }
  };
  // Zeroed memory from the system, so that pages are mapped only when first written.
  std::unique_ptr<MateEntry[], Free> table_;
  size_t buckets_ = 0;
  uint16_t generation_ = 1;
  size_t megabytes_ = 0;
};
