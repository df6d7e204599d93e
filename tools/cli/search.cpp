// muravo-tools search DEPTH [--fv FILE] [--keys FILE] [--quiet] [MOVE ...]
// Runs the root search to DEPTH plies, with no practical time limit, on the
// start position after the given USI moves, and prints
// "bestmove MOVE score S nodes N" after the search's own "info" lines.
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "eval/incremental.h"
#include "eval/load_evaluation.h"
#include "eval/weight_image.h"
#include "eval/weights.h"
#include "movegen/geometry.h"
#include "movegen/legal.h"
#include "position/game_state.h"
#include "position/make_move.h"
#include "position/move_text.h"
#include "position/position.h"
#include "position/start_position.h"
#include "search/control.h"
#include "search/ordering.h"
#include "search/root_search.h"
#include "search/search_thread.h"
#include "search/tt.h"
#include "tools/cli/commands.h"
#include "tools/cli/game_files.h"

namespace {
constexpr int MAX_DEPTH_PLIES = 30;  // 4 x plies must fit the table's 8-bit depth

// Weights all zero.
void use_zero_weights() { install_zero_weights(); }

int usage() {
  std::fprintf(stderr, "usage: muravo-tools search DEPTH [--fv FILE] [--keys FILE] [--quiet] [MOVE ...]\n");
  return 2;
}

bool parse_depth(const char* text, int* out) {
  const char* end = text + std::strlen(text);
  auto [ptr, ec] = std::from_chars(text, end, *out);
  return ec == std::errc() && ptr == end && *out >= 0 && *out <= MAX_DEPTH_PLIES;
}
}  // namespace

int tool_search(int argc, char** argv) {
  // 1. Arguments.
  if (argc < 2) return usage();
  int depth = 0;
  if (!parse_depth(argv[1], &depth)) {
    std::fprintf(stderr, "search: DEPTH must be a number of plies 0..%d, not '%s'\n",
                 MAX_DEPTH_PLIES, argv[1]);
    return 2;
  }
  const char* fv_path = nullptr;
  const char* keys_path = nullptr;
  bool quiet = false;
  int first_move = argc;
  for (int i = 2; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if ((arg == "--fv" || arg == "--keys") && i + 1 < argc) {
      (arg == "--fv" ? fv_path : keys_path) = argv[++i];
    } else if (arg == "--quiet") {
      quiet = true;
    } else if (arg.starts_with("--")) {
      std::fprintf(stderr, "search: unknown or incomplete option '%s'\n", argv[i]);
      return usage();
    } else {
      first_move = i;
      break;
    }
  }

  // 2. The state the engine's game initialisation builds: geometry and keys
  //    first, so that the moves are checked before the large tables are set up.
  init_geometry();
  if (!use_keys(keys_path)) return 1;
  set_start_position(root_position);
  game_ply = 0;

  // 3. The moves, each checked against the legal moves of its position.
  for (int i = first_move; i < argc; ++i) {
    const int side = game_ply % 2;
    Move m;
    if (!decode_usi_move(argv[i], side, root_position, &m) ||
        !is_legal_by_rules(side, root_position, m)) {
      std::fprintf(stderr, "search: '%s' is not a legal move here (move %d)\n", argv[i],
                   i - first_move + 1);
      return 2;
    }
    make_move(side, root_position, m);
    ++game_ply;
  }

  // The rest of the game initialisation: weights and the search's tables.
  if (fv_path != nullptr) {
    if (!load_evaluation(fv_path)) return 1;
  } else {
    use_zero_weights();
  }
  tt_clear();
  clear_eval_cache(main_search_thread.eval_cache);
  clear_counter_moves();

  // 4. Search with the depth as the only limit.
  info_output = quiet ? 0 : 1;
  main_search_thread.node_count = 0;
  begin_root_search(INT32_MAX);
  const int32_t score = root_search(game_ply % 2, 4 * depth);

  // 5. Result.
  const Move& best = main_search_thread.pv_table[0][0];
  std::printf("bestmove %s score %d nodes %d\n", is_move(best) ? move_to_usi(best) : "resign",
              score, main_search_thread.node_count);
  return 0;
}
