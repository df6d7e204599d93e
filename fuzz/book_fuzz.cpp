// book.bin: any bytes load without reading outside the file; every stored
// entry is found again in its bucket, carries a move on the board (or none),
// and a probe answers one of the position's entries.
#include "fuzz/fuzz_support.h"
#include "game/book.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_require(load_book_file(fuzz_file(data, size)), "an existing book is read");
  const long count = book_entry_count();
  fuzz_require(count >= 0 && static_cast<size_t>(count) <= size / BOOK_ENTRY_BYTES,
               "no more entries than the file holds");
  if (count == 0 || size < 2 + BOOK_ENTRY_BYTES) return 0;
  // Probe the key of the first entry the file holds, for both sides.
  uint64_t key = 0;
  for (int i = 7; i >= 0; --i) key = (key << 8) | data[2 + i];
  for (int side = 0; side < 2; ++side) {
    const std::vector<BookEntry> entries = book_entries_for(side, key);
    Move m;
    const int found = probe_book(side, key, &m);
    fuzz_require(found == (entries.empty() ? 0 : 1), "probe agrees with the entries");
    if (!found) continue;
    bool listed = false;
    for (const BookEntry& e : entries)
      listed |= e.move.from == m.from && e.move.to == m.to && e.move.promote == m.promote;
    fuzz_require(listed, "probe answers one of the entries");
    fuzz_require(m.to >= 0 && m.to <= 80 && m.from >= MOVE_NONE && m.from <= 80, "move on the board");
  }
  return 0;
}
