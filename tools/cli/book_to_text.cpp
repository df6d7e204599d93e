// book-to-text BOOK OUT [--keys FILE] [--games FILE ...]: a book.bin as a text book.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "game/book.h"
#include "movegen/geometry.h"
#include "tools/cli/book_text_output.h"
#include "tools/cli/commands.h"
#include "tools/cli/game_files.h"

namespace {
// Parses the arguments, sets up geometry and keys, loads the book, reads the games, and passes
// them to write_loaded_book_as_text, whose status becomes the exit status. A failure in an earlier
// step returns before the output is written.
int usage() {
  std::fprintf(stderr, "usage: book-to-text BOOK OUT [--keys FILE] [--games FILE ...]\n");
  return 2;
}
}  // namespace

int tool_book_to_text(int argc, char** argv) {
  if (argc < 3) return usage();
  const char* keys = nullptr;
  bool games_follow = false;
  std::vector<const char*> files;
  // In "BOOK OUT --games a.csa --keys k b.csa" both .csa names are games and k is the key file. A
  // name before --games is a usage error.
  for (int i = 3; i < argc; ++i) {
    if (std::strcmp(argv[i], "--keys") == 0 && i + 1 < argc)
      keys = argv[++i];
    else if (std::strcmp(argv[i], "--games") == 0)
      games_follow = true;
    else if (games_follow && std::strncmp(argv[i], "--", 2) != 0)
      files.push_back(argv[i]);
    else
      return usage();
  }
  init_geometry();
  if (!use_keys(keys)) return 1;
  if (!load_book_file(argv[1])) {
    std::fprintf(stderr, "%s: cannot read the book\n", argv[1]);
    return 1;
  }
  std::vector<GameRecord> games;
  for (const char* f : files)
    if (!read_game_file(f, &games)) return 1;
  return write_loaded_book_as_text(games, argv[2]);
}
