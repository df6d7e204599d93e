// The standard mode's transposition table: shared by every search thread without a
// lock. Buckets of four 16-byte slots (one cache line); a slot is two 64-bit words,
// the data and the key xor the data, so that a slot torn by two writers never
// matches a key. Entries carry a generation: those of earlier searches are replaced
// first, but still answer a probe.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "position/move.h"

enum class TableBound : uint8_t { NONE = 0, UPPER = 1, LOWER = 2, EXACT = 3 };

// A move in 16 bits: origin (square 0..80, or 80 + type for a drop), destination,
// promotion. 0 is no move.
uint16_t pack_move(const Move& m);
// The origin, destination and promotion of a packed move (piece and scores unset).
Move unpack_move(uint16_t code);

// Depths stored are plies; the quiescence search stores 0 and below.
constexpr int TABLE_DEPTH_OFFSET = -8;  // the shallowest depth a slot can hold

struct TableEntry {
  uint16_t move = 0;
  int value = 0;  // as stored: mates counted from the stored node
  int eval = 0;   // static evaluation of the position, or VALUE_NONE
  int depth = TABLE_DEPTH_OFFSET;
  TableBound bound = TableBound::NONE;
};

class TranspositionTable {
 public:
  // Sizes the table to the largest power of two of buckets within `megabytes` and
  // empties it. False, keeping the table as it was, when the memory cannot be had.
  bool resize(size_t megabytes);
  void clear();
  // Allocates the table at its default size if no size was set yet.
  void ensure_allocated();
  // A new search: entries stored from now on belong to the next generation.
  void new_search() { generation_ = static_cast<uint8_t>((generation_ + 1) & 63); }
  // True with *out filled when `key` has a slot.
  bool probe(uint64_t key, TableEntry* out) const;
  // Stores into the slot of `key`, or the least worth keeping of its bucket. A slot of
  // the same key keeps its move when `move` is 0, and a deeper entry of this search
  // survives a shallow non-exact store.
  void store(uint64_t key, int value, int eval, int depth, TableBound bound, uint16_t move);
  // Starts loading the bucket of `key`, so that the probe that follows finds it near.
  void prefetch(uint64_t key) const {
#if defined(__GNUC__)
    if (buckets_) __builtin_prefetch(&buckets_[key & mask_]);
#else
    (void)key;
#endif
  }
  // Permille of a sample of slots written in this generation.
  int hashfull() const;
  size_t megabytes() const { return megabytes_; }
  static constexpr size_t DEFAULT_MB = 56;

 private:
  struct Slot {
    std::atomic<uint64_t> check{0};  // key ^ data
    std::atomic<uint64_t> data{0};
  };
  struct alignas(64) Bucket {
    Slot slots[4];
  };
  std::unique_ptr<Bucket[]> buckets_;
  size_t mask_ = 0;
  size_t megabytes_ = 0;
  uint8_t generation_ = 0;
};

// The one table of the standard mode's search (USI_Hash).
extern TranspositionTable standard_table;
