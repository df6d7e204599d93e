// The text book the engine plays from in the standard mode when BookFile names one
// (see text_book_file.h); it stands in for book.bin while it is loaded.
#pragma once
#include <cstdint>

#include "game/text_book_file.h"

// Replaces the text book with the file at `path`. Problems of its lines go to stderr as
// "PATH: line N: ..."; the lines that are fine are kept. False, with no text book, when
// the file cannot be read or holds no move.
bool load_text_book_file(const char* path);

// Leaves the engine without a text book.
void clear_text_book();

bool text_book_loaded();

// The book's move for `side` to move in `p`: of the position's candidates that are legal
// in `p`, the one with the highest count, then the highest value, then the first in the
// file; the same position always gets the same move. Its ponder move comes with it (from
// = MOVE_NONE when none). False when the book has no legal candidate for `p`.
bool probe_text_book(int side, const Position& p, Move* move, Move* ponder);

// The book named by the USI option BookFile: a text book when the file starts with the
// text book's header (the binary book is then emptied), else a book.bin (load_book_file;
// the text book is then dropped). False when no book could be read.
bool load_book_or_text_book(const char* path);
