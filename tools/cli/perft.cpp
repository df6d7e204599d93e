// muravo-tools perft DEPTH [--check] [--all-forms] [--keys FILE] [--sfen SFEN] [MOVE ...]
// Counts the legal move sequences from the start position (or SFEN) after the given USI
// moves. stdout: "MOVE: COUNT" per root move, then "nodes N"; timing goes to stderr.
// --check verifies the generators' invariants at every node (exit status 1 on failure).
// --all-forms also counts the non-promoting forms the rules allow and the generators
// leave out, which gives the counts of other engines.
#include "movegen/perft.h"

#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "movegen/geometry.h"
#include "movegen/legal.h"
#include "movegen/perft_check.h"
#include "position/make_move.h"
#include "position/move_text.h"
#include "position/sfen.h"
#include "position/start_position.h"
#include "tools/cli/commands.h"
#include "tools/cli/game_files.h"

namespace {
int usage_error(const char* message) {
  std::fprintf(stderr,
               "perft: %s\nusage: perft DEPTH [--check] [--all-forms] [--keys FILE] [--sfen SFEN] "
               "[MOVE ...]\n",
               message);
  return 2;
}
}  // namespace

int tool_perft(int argc, char** argv) {
  // 1. Arguments.
  if (argc < 2) return usage_error("missing DEPTH");
  int depth = -1;
  std::string_view depth_text = argv[1];
  auto [end, ec] = std::from_chars(depth_text.data(), depth_text.data() + depth_text.size(), depth);
  if (ec != std::errc() || end != depth_text.data() + depth_text.size() || depth < 1 ||
      depth > MAX_PERFT_DEPTH) {
    std::fprintf(stderr, "perft: DEPTH must be a number from 1 to %d, not '%s'\n", MAX_PERFT_DEPTH,
                 argv[1]);
    return 2;
  }
  bool check = false;
  PerftMoves which = PerftMoves::GENERATED;
  const char* keys_path = nullptr;
  const char* sfen = nullptr;
  std::vector<const char*> words;
  for (int i = 2; i < argc; ++i) {
    if (std::strcmp(argv[i], "--check") == 0) {
      check = true;
    } else if (std::strcmp(argv[i], "--all-forms") == 0) {
      which = PerftMoves::ALL_FORMS;
    } else if (std::strcmp(argv[i], "--keys") == 0 || std::strcmp(argv[i], "--sfen") == 0) {
      if (i + 1 >= argc) return usage_error("option needs a value");
      (argv[i][2] == 'k' ? keys_path : sfen) = argv[i + 1];
      ++i;
    } else {
      words.push_back(argv[i]);
    }
  }

  // 2. Tables, keys and the root position.
  init_geometry();
  if (!use_keys(keys_path)) return 2;
  Position p;
  int side = BLACK;
  if (sfen != nullptr) {
    std::string error;
    if (!parse_sfen(sfen, p, &side, &error)) {
      std::fprintf(stderr, "perft: bad SFEN '%s': %s\n", sfen, error.c_str());
      return 2;
    }
  } else {
    set_start_position(p);
  }
  std::string path;
  for (const char* word : words) {
    // Every legal move may be played on the way, as "position" accepts it,
    // whichever moves the count includes.
    Move m;
    if (!decode_usi_move(word, side, p, &m) || !is_legal_by_rules(side, p, m)) {
      std::fprintf(stderr, "perft: '%s' is not a legal move in this position\n", word);
      return 2;
    }
    make_move(side, p, m);
    side = 1 - side;
    path += word;
    path += ' ';
  }

  // 3. Count per root move (and check every node when asked).
  auto start = std::chrono::steady_clock::now();
  static Move moves[2 * MAX_MOVES];
  static uint64_t counts[2 * MAX_MOVES];
  int n = 0;
  if (check) {
    std::string failure;
    n = perft_divide_checked(side, p, depth, moves, counts, &failure, which);
    if (n < 0) {
      std::fprintf(stderr, "perft --check: %s%s\n", path.c_str(), failure.c_str());
      return 1;
    }
  } else {
    n = perft_divide(side, p, depth, moves, counts, which);
  }
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

  uint64_t nodes = 0;
  for (int i = 0; i < n; ++i) {
    std::printf("%s: %llu\n", move_to_usi(moves[i]), static_cast<unsigned long long>(counts[i]));
    nodes += counts[i];
  }
  std::printf("nodes %llu\n", static_cast<unsigned long long>(nodes));
  std::fflush(stdout);
  std::fprintf(stderr, "time %.3f s, %.0f nodes/s\n", seconds,
               seconds > 0 ? static_cast<double>(nodes) / seconds : 0.0);
  return 0;
}
