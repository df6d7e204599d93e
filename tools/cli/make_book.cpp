// make-book OUT [--keys FILE] [--min-count N] [--text] FILE ...: an opening book from
// recorded games, as book.bin or (--text) as a text book.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "game/book.h"
#include "game/book_builder.h"
#include "movegen/geometry.h"
#include "tools/cli/book_text_output.h"
#include "tools/cli/commands.h"
#include "tools/cli/game_files.h"

namespace {
int usage() {
  std::fprintf(stderr, "usage: make-book OUT [--keys FILE] [--min-count N] [--text] FILE ...\n");
  return 2;
}
}  // namespace

int tool_make_book(int argc, char** argv) {
  if (argc < 3) return usage();
  const char* out = argv[1];
  const char* keys = nullptr;
  bool text = false;
  BookBuildOptions options;
  std::vector<const char*> files;
  for (int i = 2; i < argc; ++i) {
    if (std::strcmp(argv[i], "--keys") == 0 && i + 1 < argc) {
      keys = argv[++i];
    } else if (std::strcmp(argv[i], "--min-count") == 0 && i + 1 < argc) {
      char* end = nullptr;
      const long n = std::strtol(argv[++i], &end, 10);
      if (*end != '\0' || n < 1 || n > 1000000) return usage();
      options.min_count = static_cast<int>(n);
    } else if (std::strcmp(argv[i], "--text") == 0) {
      text = true;
    } else if (argv[i][0] == '-' && argv[i][1] == '-') {
      return usage();
    } else {
      files.push_back(argv[i]);
    }
  }
  if (files.empty()) return usage();
  init_geometry();
  if (!use_keys(keys)) return 1;
  // 1. The games, each cut before its first illegal move.
  std::vector<GameRecord> games;
  for (const char* f : files)
    if (!read_game_file(f, &games)) return 1;
  if (!any_games(games, out)) return 1;
  // 2. Entries for the positions up to the book's last ply, keyed with the chosen keys.
  std::vector<BookEntry> entries[2];
  build_book_entries(games, options, entries);
  replace_book(entries);
  // 3. The file. The text book's positions are found along the games again.
  if (text) return write_loaded_book_as_text(games, out);
  if (!write_book_file(out)) return 1;
  std::fprintf(stderr, "%zu games, %ld book entries written to %s\n", games.size(), book_entry_count(), out);
  return 0;
}
