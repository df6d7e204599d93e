/*
 * Joins move texts into a bounded buffer, stopping before the first that would not fit.
 */
#include "search/line_text.h"

#include <cstring>

void line_text(char* out, size_t size, const Move* line, int max_moves,
               const char* (*move_text_of)(const Move&), char separator) {
  size_t length = 0;
  out[0] = '\0';
  for (int j = 0; j < max_moves && is_move(line[j]); ++j) {
    const char* text = move_text_of(line[j]);
    const size_t n = std::strlen(text);
    // The 2 covers the separator and the terminator.
    if (length + n + 2 > size) break;
    std::memcpy(out + length, text, n);
    length += n;
    out[length++] = separator;
    out[length] = '\0';
  }
}
