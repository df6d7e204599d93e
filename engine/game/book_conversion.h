// Converting between book.bin and the text book (text_book_file.h).
#pragma once
#include <vector>

#include "game/book.h"
#include "game/text_book_file.h"
#include "records/game_record.h"

struct BookWalkCounts {
  long written = 0;    // entries written as moves
  long unreached = 0;  // entries of positions not found, or whose move is not legal there
  long resign = 0;     // entries that say resign: the text book has no such move
};

// The positions of the loaded book.bin with their moves. book.bin keeps a position only by
// its key, so positions are found again by walking the book's moves from the start position
// and from every position along `games` (the games the book was built from find every
// position of it), up to the book's last ply. Each move's COUNT is its weight; VALUE and
// DEPTH are 0 and PONDER none. Needs the key table the book was built with.
std::vector<TextBookPosition> text_book_of_loaded_book(const std::vector<GameRecord>& games,
                                                       BookWalkCounts* counts);

// book.bin entries for the positions of a text book: each move weighs 1000 x its COUNT /
// the highest COUNT of its position (at least 1; 0 for a COUNT of 0), as make-book weighs,
// so that a book written as text and read back is the same book. Within a position the
// heavier entries come first.
void book_entries_of_text_book(const std::vector<TextBookPosition>& positions,
                               std::vector<BookEntry> entries[2]);
