// The move lists the mate solver generated last, by position: a position is generated
// once when it is first met (its move count gives its starting numbers) and again each
// time the search expands it; the second and later times read the list back instead.
#pragma once
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "position/move.h"

class MateMoveCache {
 public:
  // Room for 2^bits lists, empty; false when there is no memory (the cache then holds
  // nothing). Zeroed memory from the system: pages are mapped only when first written.
  bool allocate(int bits) {
    if (entries_) return true;
    entries_.reset(static_cast<Entry*>(std::calloc(size_t{1} << bits, sizeof(Entry))));
    mask_ = entries_ ? (size_t{1} << bits) - 1 : 0;
    return entries_ != nullptr;
  }

  // Copies the list held for `key` into `list` and returns its length, or -1.
  int find(uint64_t key, Move* list) const {
    if (!entries_) return -1;
    const Entry& e = entries_[key & mask_];
    if (e.key != key || e.stored == 0) return -1;
    const int n = e.stored - 1;
    for (int i = 0; i < n; ++i) {
      list[i].from = e.moves[i][0];
      list[i].to = e.moves[i][1];
      list[i].piece = e.moves[i][2];
      list[i].promote = static_cast<uint8_t>(e.moves[i][3]);
    }
    return n;
  }

  // Holds `list` for `key` in place of what the slot held; a list too long is not kept.
  void keep(uint64_t key, const Move* list, int n) {
    if (!entries_) return;
    Entry& e = entries_[key & mask_];
    if (n > CAPACITY) {
      if (e.key == key) e.stored = 0;
      return;
    }
    e.key = key;
    e.stored = static_cast<uint8_t>(n + 1);
    for (int i = 0; i < n; ++i) {
      e.moves[i][0] = list[i].from;
      e.moves[i][1] = list[i].to;
      e.moves[i][2] = list[i].piece;
      e.moves[i][3] = static_cast<int8_t>(list[i].promote);
    }
  }

 private:
  static constexpr int CAPACITY = 29;  // moves per list: an entry of 128 bytes
  struct Entry {
    uint64_t key;
    uint8_t stored;  // the list's length plus one; 0: empty
    int8_t moves[CAPACITY][4];
  };
  struct Free {
    void operator()(Entry* p) const { std::free(p); }
  };
  std::unique_ptr<Entry[], Free> entries_;
  size_t mask_ = 0;
};
