// text-to-book TEXT OUT [--keys FILE]: a text book as a book.bin.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "game/book.h"
#include "game/book_conversion.h"
#include "movegen/geometry.h"
#include "tools/cli/commands.h"
#include "tools/cli/game_files.h"

int tool_text_to_book(int argc, char** argv) {
  const char* keys = nullptr;
  if (argc == 5 && std::strcmp(argv[3], "--keys") == 0)
    keys = argv[4];
  else if (argc != 3) {
    std::fprintf(stderr, "usage: text-to-book TEXT OUT [--keys FILE]\n");
    return 2;
  }
  init_geometry();
  if (!use_keys(keys)) return 1;
  std::string text;
  if (!read_text_file(argv[1], &text)) return 1;
  // 1. The positions, each line checked; problems named by line.
  std::vector<std::string> notes;
  const std::vector<TextBookPosition> positions = read_text_book(text, &notes);
  for (const std::string& n : notes) std::fprintf(stderr, "%s: %s\n", argv[1], n.c_str());
  // 2. Entries keyed with the chosen keys, weighed within their position.
  std::vector<BookEntry> entries[2];
  book_entries_of_text_book(positions, entries);
  if (entries[0].empty() && entries[1].empty()) {
    std::fprintf(stderr, "no book move read; %s left as it is\n", argv[2]);
    return 1;
  }
  replace_book(entries);
  if (!write_book_file(argv[2])) return 1;
  std::fprintf(stderr, "%zu positions, %ld book entries written to %s\n", positions.size(),
               book_entry_count(), argv[2]);
  return 0;
}
