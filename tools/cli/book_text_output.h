// Writing the loaded book.bin as a text book, for book-to-text and make-book --text.
#pragma once
#include <vector>

#include "records/game_record.h"

// Writes the text book of the loaded book.bin to `out`, its positions found from the start
// position and along `games`, and says on stderr what it wrote and what it could not.
// Returns the exit status.
int write_loaded_book_as_text(const std::vector<GameRecord>& games, const char* out);
