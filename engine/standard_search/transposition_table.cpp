/*
 * Packs each search result into one 64-bit word and keeps it in a bucket picked by the low bits of
 * its key. A store writes the word, then its xor with the key; a probe xors the two and accepts a
 * slot only if its own key comes out, so relaxed atomics are enough. Memory must have been
 * allocated before either runs, since both index the buckets directly.
 */
#include "standard_search/transposition_table.h"

#include <algorithm>
#include <new>

#include "standard_search/values.h"

TranspositionTable standard_table;

namespace {
constexpr uint64_t GENERATION_CYCLE = 64;

// The data word: move 0-15, value 16-31, eval 32-47, depth 48-55, bound 56-57,
// generation 58-63.
uint64_t pack_data(uint16_t move, int value, int eval, int depth, TableBound bound, uint8_t generation) {
  // The casts through 16 bits keep a negative value from spreading its sign over the fields above;
  // the int16_t casts in probe bring it back.
  return uint64_t{move} | uint64_t{static_cast<uint16_t>(static_cast<int16_t>(value))} << 16 |
         uint64_t{static_cast<uint16_t>(static_cast<int16_t>(eval))} << 32 |
         uint64_t{static_cast<uint8_t>(depth - TABLE_DEPTH_OFFSET)} << 48 | uint64_t{static_cast<uint8_t>(bound)} << 56 |
         uint64_t{generation} << 58;
}
uint16_t data_move(uint64_t d) { return static_cast<uint16_t>(d); }
int data_depth(uint64_t d) { return static_cast<int>((d >> 48) & 0xFF) + TABLE_DEPTH_OFFSET; }
TableBound data_bound(uint64_t d) { return static_cast<TableBound>((d >> 56) & 3); }
uint8_t data_generation(uint64_t d) { return static_cast<uint8_t>(d >> 58); }
}  // namespace

uint16_t pack_move(const Move& m) {
  if (!is_move(m)) return 0;
  // Drops have a negative origin: -3 is packed as 83, and unpack_move turns 83 back into -3.
  const int from = m.from >= 0 ? m.from : 80 - m.from;
  return static_cast<uint16_t>(from | m.to << 7 | (m.promote ? 1 : 0) << 14);
}

Move unpack_move(uint16_t code) {
  Move m;
  if (code == 0) return m;
  const int from = code & 127;
  m.from = static_cast<int8_t>(from <= 80 ? from : 80 - from);
  m.to = static_cast<int8_t>((code >> 7) & 127);
  m.promote = static_cast<uint8_t>((code >> 14) & 1);
  return m;
}

void TranspositionTable::ensure_allocated() {
  if (!buckets_) resize(DEFAULT_MB);
}

bool TranspositionTable::resize(size_t megabytes) {
  // Doubling keeps the count a power of two, so that mask_ can pick a bucket: 56 MB gives 524288
  // buckets, which take 32 MB.
  size_t buckets = 1;
  while (buckets * 2 * sizeof(Bucket) <= std::max<size_t>(megabytes, 1) << 20) buckets *= 2;
  Bucket* fresh = new (std::nothrow) Bucket[buckets];
  if (fresh == nullptr) return false;
  buckets_.reset(fresh);
  mask_ = buckets - 1;
  megabytes_ = megabytes;
  return true;
}

void TranspositionTable::clear() {
  if (!buckets_) return;
  for (size_t i = 0; i <= mask_; ++i)
    for (Slot& s : buckets_[i].slots) {
      s.check.store(0, std::memory_order_relaxed);
      s.data.store(0, std::memory_order_relaxed);
    }
  generation_ = 0;
}

bool TranspositionTable::probe(uint64_t key, TableEntry* out) const {
  const Bucket& b = buckets_[key & mask_];
  for (const Slot& s : b.slots) {
    const uint64_t d = s.data.load(std::memory_order_relaxed);
    // Without the test for 0, an empty slot would match key 0.
    if ((s.check.load(std::memory_order_relaxed) ^ d) != key || d == 0) continue;
    out->move = data_move(d);
    out->value = static_cast<int16_t>(d >> 16);
    out->eval = static_cast<int16_t>(d >> 32);
    out->depth = data_depth(d);
    out->bound = data_bound(d);
    return true;
  }
  return false;
}

void TranspositionTable::store(uint64_t key, int value, int eval, int depth, TableBound bound, uint16_t move) {
  Bucket& b = buckets_[key & mask_];
  Slot* target = nullptr;
  int worst = 1 << 30;
  for (Slot& s : b.slots) {
    const uint64_t d = s.data.load(std::memory_order_relaxed);
    if (d == 0 || (s.check.load(std::memory_order_relaxed) ^ d) == key) {
      // A stored depth of 12 from this search turns away a bound of depth 8, its move included,
      // but yields to one of depth 9.
      if (d != 0) {
        if (move == 0) move = data_move(d);
        // A deeper entry of this search is worth more than a shallow bound.
        if (bound != TableBound::EXACT && data_generation(d) == generation_ && depth + 3 < data_depth(d)) return;
      }
      target = &s;
      break;
    }
    // Older generations first, then shallower entries.
    const int age = static_cast<int>((GENERATION_CYCLE + generation_ - data_generation(d)) % GENERATION_CYCLE);
    // Each generation of age costs 8 plies: depth 20 from two searches ago is worth 4 and goes
    // before depth 5 from this one.
    const int worth = data_depth(d) - 8 * age;
    if (worth < worst) {
      worst = worth;
      target = &s;
    }
  }
  // The depth field has 8 bits: without the clamp, 248 would wrap and read back as -8.
  depth = std::clamp(depth, TABLE_DEPTH_OFFSET, 255 + TABLE_DEPTH_OFFSET);
  const uint64_t d = pack_data(move, value, eval, depth, bound, generation_);
  target->data.store(d, std::memory_order_relaxed);
  target->check.store(key ^ d, std::memory_order_relaxed);
}

int TranspositionTable::hashfull() const {
  if (!buckets_) return 0;
  // 250 buckets of four slots make 1000, so the count is then already in permille.
  constexpr size_t SAMPLE = 250;
  const size_t n = std::min(SAMPLE, mask_ + 1);
  int used = 0;
  for (size_t i = 0; i < n; ++i)
    for (const Slot& s : buckets_[i].slots) {
      const uint64_t d = s.data.load(std::memory_order_relaxed);
      if (d != 0 && data_generation(d) == generation_) ++used;
    }
  return static_cast<int>(used * 1000 / (n * 4));
}
