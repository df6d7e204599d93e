#include "game/book.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>

#include "files/little_endian.h"
#include "files/whole_file.h"
#include "position/game_state.h"
#include "position/position.h"

namespace {
// Blocks in file order: block 2 * bucket + side.
constexpr int BOOK_BLOCKS = 2 * BOOK_BUCKETS;
constexpr int MAX_CANDIDATES = 256;

// Every block's entries, block after block, each block in book order; block b is
// book_store[block_start[b] .. block_start[b + 1]).
std::vector<BookEntry> book_store;
uint32_t block_start[BOOK_BLOCKS + 1];

int block_of(int side, uint64_t key) {
  return static_cast<int>(key % BOOK_BUCKETS) * 2 + side;
}

// Book order within a bucket: key (unsigned), then to * 100 + from (signed bytes,
// so drops sort before board moves to the same square).
int move_rank(const Move& m) { return m.to * 100 + m.from; }
bool book_less(const BookEntry& a, const BookEntry& b) {
  if (a.key != b.key) return a.key < b.key;
  return move_rank(a.move) < move_rank(b.move);
}
bool book_equal(const BookEntry& a, const BookEntry& b) {
  return a.key == b.key && move_rank(a.move) == move_rank(b.move);
}

// A move that probe's callers can print and play: a board move or a drop on the
// 81 squares, or MOVE_NONE (resign).
bool is_storable_move(const Move& m) {
  if (m.to < 0 || m.to > 80 || m.promote > 1) return false;
  if (m.from == MOVE_NONE) return true;
  if (m.from >= 0) return m.from <= 80;
  return m.from >= -7 && m.promote == 0;
}

struct BlockEntry {
  int block;
  BookEntry entry;
};

// Sorts the entries into blocks and book order (first given wins among equals) and
// installs them as the book.
void install(std::vector<BlockEntry>& all) {
  std::stable_sort(all.begin(), all.end(), [](const BlockEntry& a, const BlockEntry& b) {
    if (a.block != b.block) return a.block < b.block;
    return book_less(a.entry, b.entry);
  });
  book_store.clear();
  book_store.reserve(all.size());
  int block = 0;
  block_start[0] = 0;
  for (size_t i = 0; i < all.size(); ++i) {
    if (i > 0 && all[i].block == all[i - 1].block && book_equal(all[i].entry, all[i - 1].entry))
      continue;
    while (block < all[i].block) block_start[++block] = static_cast<uint32_t>(book_store.size());
    book_store.push_back(all[i].entry);
  }
  while (block < BOOK_BLOCKS) block_start[++block] = static_cast<uint32_t>(book_store.size());
}

BookEntry decode_entry(const unsigned char* p) {
  BookEntry e;
  e.key = read_le(p, 8);
  std::memcpy(&e.move, p + BOOK_ENTRY_MOVE_OFFSET, sizeof(Move));
  e.weight = static_cast<int16_t>(read_le(p + BOOK_ENTRY_WEIGHT_OFFSET, 2));
  return e;
}
void encode_entry(const BookEntry& e, unsigned char* p) {
  write_le(p, e.key, 8);
  std::memcpy(p + BOOK_ENTRY_MOVE_OFFSET, &e.move, sizeof(Move));
  write_le(p + BOOK_ENTRY_WEIGHT_OFFSET, static_cast<uint16_t>(e.weight), 2);
}

}  // namespace

void load_book() { load_book_file("./book.bin"); }

bool load_book_file(const char* path) {
  // 1. Empty every bucket.
  std::vector<BlockEntry> all;
  install(all);
  // 2. A missing book is no error: the engine plays without one. One that is there
  //    but cannot be read (no permission, a directory) is worth a word.
  std::string bytes, error;
  if (!read_whole_file(path, &bytes, &error)) {
    std::error_code no_throw;
    if (std::filesystem::exists(path, no_throw))
      std::fprintf(stderr, "%s; playing without a book\n", error.c_str());
    return false;
  }
  const std::basic_string_view<unsigned char> data(reinterpret_cast<const unsigned char*>(bytes.data()),
                                                   bytes.size());
  // 3. Blocks in file order; stop at the first count or entry the file does not hold whole.
  size_t pos = 0;
  long dropped = 0;
  int block = 0;
  for (; block < BOOK_BLOCKS; ++block) {
    if (data.size() - pos < 2) break;
    const size_t count = read_le(&data[pos], 2);
    pos += 2;
    size_t read = 0;
    for (; read < count && data.size() - pos >= BOOK_ENTRY_BYTES; ++read, pos += BOOK_ENTRY_BYTES) {
      const BookEntry e = decode_entry(&data[pos]);
      if (is_storable_move(e.move)) all.push_back({block, e});
      else ++dropped;
    }
    if (read < count) break;
  }
  if (block < BOOK_BLOCKS)
    std::fprintf(stderr, "%s: file ends inside bucket %d of side %d; the rest is not read\n", path,
                 block / 2, block % 2);
  else if (pos != data.size())
    std::fprintf(stderr, "%s: %zu bytes after the last bucket ignored\n", path, data.size() - pos);
  if (dropped > 0) std::fprintf(stderr, "%s: %ld entries with an invalid move dropped\n", path, dropped);
  // 4. Keep the first of equal entries, in book order.
  install(all);
  return true;
}

void replace_book(const std::vector<BookEntry> entries[2]) {
  std::vector<BlockEntry> all;
  for (int side = 0; side < 2; ++side)
    for (const BookEntry& e : entries[side]) all.push_back({block_of(side, e.key), e});
  install(all);
}

int probe_book(int side, uint64_t key, Move* out) {
  // 1. The position's bucket.
  out->from = MOVE_NONE;
  const int block = block_of(side, key);
  // 2. Candidates in book order, weight in order_score.
  Move candidates[MAX_CANDIDATES];
  int count = 0;
  for (uint32_t i = block_start[block]; i < block_start[block + 1] && count < MAX_CANDIDATES; ++i) {
    const BookEntry& e = book_store[i];
    if (e.key != key) continue;
    Move m = e.move;
    m.piece = 0;
    m.order_score = e.weight;
    if (game_ply == 1 && m.from == 26) m.order_score = 0;
    candidates[count++] = m;
  }
  // 3. Not in the book.
  if (count == 0) return 0;
  // 4. Weighted draw: one random number per candidate, the highest sum wins, ties keep
  //    the earlier one.
  int best = 0;
  int choice = 0;
  for (int j = 0; j < count; ++j) {
    const int r = std::rand() % 1000 + candidates[j].order_score;
    if (r > best) {
      best = r;
      choice = j;
    }
  }
  // 5. The chosen move, all 16 bytes.
  *out = candidates[choice];
  return 1;
}

std::vector<BookEntry> book_entries_for(int side, uint64_t key) {
  std::vector<BookEntry> found;
  const int block = block_of(side, key);
  for (uint32_t i = block_start[block]; i < block_start[block + 1]; ++i)
    if (book_store[i].key == key) found.push_back(book_store[i]);
  return found;
}

bool write_book_file(const char* path) {
  std::string data;
  data.reserve(BOOK_EMPTY_FILE_BYTES + book_store.size() * BOOK_ENTRY_BYTES);
  for (int block = 0; block < BOOK_BLOCKS; ++block) {
    const uint32_t first = block_start[block];
    const uint32_t count = block_start[block + 1] - first;
    if (count > 0xFFFF) {
      std::fprintf(stderr, "%s: bucket %d of side %d has %u entries, more than a count can hold\n",
                   path, block / 2, block % 2, count);
      return false;
    }
    unsigned char buffer[BOOK_ENTRY_BYTES];
    write_le(buffer, count, 2);
    data.insert(data.end(), buffer, buffer + 2);
    for (uint32_t i = first; i < first + count; ++i) {
      encode_entry(book_store[i], buffer);
      data.insert(data.end(), buffer, buffer + BOOK_ENTRY_BYTES);
    }
  }
  std::string error;
  if (!write_whole_file(path, data, &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return false;
  }
  return true;
}

long book_entry_count() { return static_cast<long>(book_store.size()); }
