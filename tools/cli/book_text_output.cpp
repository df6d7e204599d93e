/*
 * Converts the book already in memory to text-book positions, writes them with a single call, and
 * reports the counts gathered on the way. The book is not a parameter, so the caller must have set
 * the keys and loaded it first.
 */
#include "tools/cli/book_text_output.h"

#include <cstdio>
#include <string>

#include "files/whole_file.h"
#include "game/book_conversion.h"

int write_loaded_book_as_text(const std::vector<GameRecord>& games, const char* out) {
  BookWalkCounts counts;
  const std::vector<TextBookPosition> positions = text_book_of_loaded_book(games, &counts);
  std::string error;
  if (!write_whole_file(out, write_text_book(positions), &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  std::fprintf(stderr, "%zu positions, %ld moves written to %s\n", positions.size(), counts.written,
               out);
  // Entries left out are only reported; the status stays 0.
  if (counts.unreached > 0)
    std::fprintf(
        stderr,
        "%ld entries of positions not reached from the start by book moves%s are not written\n",
        counts.unreached, games.empty() ? " (--games FILE finds more)" : " or along the games");
  if (counts.resign > 0)
    std::fprintf(stderr, "%ld resign entries are not written\n", counts.resign);
  return 0;
}
