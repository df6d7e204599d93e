#include "mate/mate_table.h"

#include <bit>

bool MateTable::allocate(size_t megabytes) {
  if (megabytes == megabytes_ && table_) {
    clear();
    return true;
  }
  megabytes_ = megabytes;
  size_t wanted = megabytes * 1024 * 1024 / (sizeof(MateEntry) * BUCKET);
  size_t buckets = 1;
  while (buckets * 2 <= wanted) buckets *= 2;
  // Halve the request until the memory is there (zeroed entries are of no solve: empty).
  table_.reset();
  for (; buckets >= 1; buckets /= 2) {
    table_.reset(static_cast<MateEntry*>(std::calloc(buckets * BUCKET, sizeof(MateEntry))));
    if (table_) {
      buckets_ = buckets;
      generation_ = 1;
      return true;
    }
  }
  buckets_ = 0;
  return false;
}

void MateTable::clear() {
  if (++generation_ != 0) return;
  // Wrapped: entries written 65,536 solves ago would look current again.
  for (size_t i = 0; i < buckets_ * BUCKET; ++i) table_[i] = MateEntry{};
  generation_ = 1;
}

MateProbe MateTable::probe(uint64_t key, MateHand hand, const MatePath& path, int depth, int max_length) const {
  MateProbe r;
  const MateEntry* b = bucket_of(key);
  // The shortest proof that covers the hand wins over everything else. The entries of
  // the position are marked on the way, so that the second look visits only them.
  const MateEntry* proof = nullptr;
  unsigned others = 0;
  for (int i = 0; i < BUCKET; ++i) {
    const MateEntry& e = b[i];
    if (!holds(e, key)) continue;
    if (e.pn != 0) {
      others |= 1u << i;
    } else if (hand.covers(e.hand) && (proof == nullptr || e.length < proof->length)) {
      proof = &e;
    }
  }
  if (proof != nullptr) {
    if (proof->length <= max_length) return MateProbe{0, MATE_INFINITE, proof->length, 0, true, proof->hand};
    r.known = true;  // proven, but too long for the search under way
  }
  for (; others != 0; others &= others - 1) {
    const MateEntry& e = b[std::countr_zero(others)];
    if (e.dn == 0) {
      if (!e.hand.covers(hand) || e.horizon < max_length) continue;
      const int length = e.stretch_length;
      if (length == 0) return MateProbe{MATE_INFINITE, 0, 0, 0, true, {}, e.horizon};
      if (e.hand == hand && length <= depth && e.stretch == path.stretch(depth, length)) {
        r = MateProbe{MATE_INFINITE, 0, 0, e.stretch_length, true, {}, e.horizon};
        // A general result found further on still wins.
        continue;
      }
      continue;
    }
    if (r.stretch_length != 0) continue;
    if (e.hand == hand) {
      r.pn = e.pn > r.pn ? e.pn : r.pn;
      r.dn = e.dn > r.dn ? e.dn : r.dn;
      r.known = true;
    } else if (e.hand.covers(hand)) {
      // The attacker had more there: proving this one is no easier.
      if (e.pn > r.pn) r.pn = e.pn;
    } else if (hand.covers(e.hand)) {
      // The attacker had less there: disproving this one is no easier.
      if (e.dn > r.dn) r.dn = e.dn;
    }
  }
  return r;
}

MateEntry* MateTable::slot(uint64_t key, MateHand hand) {
  MateEntry* b = bucket_of(key);
  MateEntry* victim = nullptr;
  uint64_t least = UINT64_MAX;
  for (int i = 0; i < BUCKET; ++i) {
    MateEntry& e = b[i];
    // A proof stays: a longer one is still worth its place beside a shorter search.
    if (holds(e, key) && e.hand == hand && e.pn != 0) return &e;
    if (empty(e)) {
      if (least != 0) victim = &e;
      least = 0;
      continue;
    }
    // Solved entries are worth more than any unsolved one; path-bound ones least of all.
    uint64_t worth = e.effort;
    if ((e.pn == 0 || e.dn == 0) && e.stretch_length == 0) worth += uint64_t{1} << 32;
    if (worth < least) {
      least = worth;
      victim = &e;
    }
  }
  return victim;
}

void MateTable::store_unsolved(uint64_t key, MateHand hand, uint32_t pn, uint32_t dn, uint32_t effort) {
  MateEntry* e = slot(key, hand);
  *e = MateEntry{key, 0, hand, pn, dn, effort, 0, generation_, 0};
}

void MateTable::store_proof(uint64_t key, MateHand hand, MateHand proof_hand, uint16_t length,
                            uint32_t effort) {
  MateEntry* e = slot(key, hand);
  *e = MateEntry{key, 0, proof_hand, 0, MATE_INFINITE, effort, length, generation_, 0};
}

void MateTable::store_disproof(uint64_t key, MateHand hand, const MatePath& path, int depth,
                               int stretch_length, uint32_t effort, uint16_t horizon) {
  MateEntry* e = slot(key, hand);
  const uint64_t stretch = stretch_length == 0 ? 0 : path.stretch(depth, stretch_length);
  *e = MateEntry{key, stretch, hand, MATE_INFINITE, 0, effort, 0, generation_,
                 static_cast<uint16_t>(stretch_length), horizon};
}

int MateTable::hashfull() const {
  const size_t n = entry_count() < 1000 ? entry_count() : 1000;
  if (n == 0) return 0;
  size_t used = 0;
  for (size_t i = 0; i < n; ++i) used += !empty(table_[i]);
  return static_cast<int>(used * 1000 / n);
}
