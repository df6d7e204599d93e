// The opening book: weighted moves by position key and side to move, read from book.bin.
#pragma once
#include <cstdint>
#include <vector>

#include "position/move.h"

// The book answers "go" up to this game ply (inclusive); the builder stores positions up to it.
constexpr int BOOK_PLY_LIMIT = 45;

// Buckets per side; a position's bucket is its key's low 20 bits.
constexpr int BOOK_BUCKETS = 1 << 20;

// One book record. In book.bin it takes 26 bytes, little-endian, without padding:
//   0 key     uint64  position_key of the position
//   8 move    Move    16 bytes in the Move layout; only from, to and promote matter
//  24 weight  int16   larger is more likely to be played
struct BookEntry {
  uint64_t key = 0;
  Move move;
  int16_t weight = 0;
};
constexpr int BOOK_ENTRY_BYTES = 26;
constexpr int BOOK_ENTRY_MOVE_OFFSET = 8;
constexpr int BOOK_ENTRY_WEIGHT_OFFSET = 24;
static_assert(sizeof(Move) == BOOK_ENTRY_WEIGHT_OFFSET - BOOK_ENTRY_MOVE_OFFSET);

// A book with no entries: one 16-bit count per bucket of each side.
constexpr long BOOK_EMPTY_FILE_BYTES = 2L * BOOK_BUCKETS * 2;

// The book file of the working directory (the USI option BookFile names another).
constexpr const char* DEFAULT_BOOK_FILE = "book.bin";

// Replaces the book with the contents of ./book.bin; a missing file leaves the book empty.
void load_book();

// Replaces the book with the contents of `path`. Returns false with the book empty when
// the file cannot be read: silently when it does not exist (a book is optional), with
// the reason on stderr otherwise (no permission, a directory). A file that ends before its counts say keeps the entries
// read completely before that point; entries whose move is not a move on the 9x9 board
// are dropped. Both are reported on stderr.
bool load_book_file(const char* path);

// Fills `out` with a book move for `side` to move in the position with `key` and returns 1;
// returns 0 with out->from = MOVE_NONE when the book has none. The choice is random
// (std::rand), weighted by the entries' weights; out->order_score carries the weight.
// At game_ply 1 a move from square 26 competes with weight 0.
int probe_book(int side, uint64_t key, Move* out);

// Entries of `side` with `key`, in book order.
std::vector<BookEntry> book_entries_for(int side, uint64_t key);

// Replaces the book with `entries[s]` for side s. Entries are kept in book order; of
// entries with the same key, from and to only the first one given is kept.
void replace_book(const std::vector<BookEntry> entries[2]);

// Writes the book to `path` in the book.bin format. Returns false (message on stderr)
// when the file cannot be written.
bool write_book_file(const char* path);

// Number of entries in the book, both sides.
long book_entry_count();
