// Text of a line of moves (a pv_table row) for the search's reports.
#pragma once
#include <cstddef>

#include "position/move.h"

// Writes into out (capacity `size`, always terminated) the text of each move
// of `line`, from its start, at most `max_moves`, up to its first MOVE_NONE,
// each followed by `separator`. Moves that would not fit are left out.
void line_text(char* out, size_t size, const Move* line, int max_moves,
               const char* (*move_text_of)(const Move&), char separator);
