// book-dump BOOK [--keys FILE] [MOVE ...]: the book's moves for the position after the moves.
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <vector>

#include "game/book.h"
#include "movegen/geometry.h"
#include "position/move_text.h"
#include "records/game_record.h"
#include "tools/cli/commands.h"
#include "tools/cli/game_files.h"

// Loads the hash keys and the book, replays the given moves from the start position, and prints
// the entries held for the side to move and the key reached. The keys are set before the position
// key is computed, since entries are found only under the keys the book was made with.
int tool_book_dump(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: book-dump BOOK [--keys FILE] [MOVE ...]\n");
    return 2;
  }
  const char* keys = nullptr;
  std::vector<const char*> moves;
  for (int i = 2; i < argc; ++i) {
    // A --keys that ends the line has no file after it and is taken as a move.
    if (std::strcmp(argv[i], "--keys") == 0 && i + 1 < argc) keys = argv[++i];
    else moves.push_back(argv[i]);
  }
  init_geometry();
  if (!use_keys(keys)) return 1;
  if (!load_book_file(argv[1])) {
    std::fprintf(stderr, "%s: cannot read the book\n", argv[1]);
    return 1;
  }
  // 1. The position after the moves.
  GameReplay r;
  start_replay(&r);
  for (const char* word : moves) {
    Move m;
    // Each word is decoded against the position the earlier words led to, so replay_move must
    // advance r before the next one.
    if (!decode_usi_move(word, r.side, r.position, &m) || !replay_move(&r, m)) {
      std::fprintf(stderr, "'%s' is not a legal move here\n", word);
      return 1;
    }
  }
  // 2. Its entries in book order.
  const uint64_t key = position_key(r.position);
  const std::vector<BookEntry> entries = book_entries_for(r.side, key);
  std::printf("key %016" PRIx64 " %s to move, %zu book moves\n", key, r.side == BLACK ? "black" : "white",
              entries.size());
  for (const BookEntry& e : entries)
    std::printf("%s %d\n", e.move.from == MOVE_NONE ? "resign" : move_to_usi(e.move), e.weight);
  return 0;
}
