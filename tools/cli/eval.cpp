// eval [--fv FILE] [--keys FILE] [MOVE ...]
// eval --bench [--fv FILE] [--keys FILE] GAMES ...
// Plays the USI moves from the start position, checking after every move that
// the incremental path and the cache path give exactly what evaluate_full
// gives (score and the pairs of features), and prints the terms of the final
// position's evaluation. Exit status: 0 consistent, 1 a mismatch (printed) or
// a data file that cannot be loaded, 2 bad arguments or a bad move.
// --bench times the evaluation over the positions of recorded games instead.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "eval/evaluate.h"
#include "eval/feature_lists.h"
#include "eval/incremental.h"
#include "eval/king_area.h"
#include "eval/load_evaluation.h"
#include "eval/weights.h"
#include "movegen/geometry.h"
#include "movegen/legal.h"
#include "position/keys.h"
#include "position/make_move.h"
#include "position/move_text.h"
#include "position/position.h"
#include "position/start_position.h"
#include "tools/cli/commands.h"
#include "tools/cli/eval_bench.h"

namespace {
EvalCache eval_cache;  // the tool's own; no search runs beside it

// Compares one path's output with the full evaluation; prints the mismatch.
bool agrees(const char* path, int ply, std::string_view word, const FeatureLists& got,
            int32_t got_total, const FeatureLists& expected, int32_t expected_total) {
  if (got_total == expected_total && same_features(got, expected)) return true;
  std::printf(
      "mismatch after move %d (%.*s): %s path score %d, features %d, evaluation %d; "
      "full score %d, features %d, evaluation %d%s\n",
      ply, static_cast<int>(word.size()), word.data(), path, got.score, got.count, got_total,
      expected.score, expected.count, expected_total,
      got.count == expected.count ? " (feature lists differ)" : "");
  return false;
}

struct Options {
  const char* fv = "./fv.bin";
  const char* keys = "./hashv.bin";
  bool bench = false;
  std::vector<std::string> words;
};

bool parse_options(int argc, char** argv, Options* o) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    if (a == "--fv" && i + 1 < argc) {
      o->fv = argv[++i];
    } else if (a == "--keys" && i + 1 < argc) {
      o->keys = argv[++i];
    } else if (a == "--bench") {
      o->bench = true;
    } else if (a.starts_with("--")) {
      std::fprintf(stderr, "eval: unknown option '%s'\n", argv[i]);
      return false;
    } else {
      o->words.emplace_back(a);
    }
  }
  return true;
}
}  // namespace

int tool_eval(int argc, char** argv) {
  Options o;
  if (!parse_options(argc, argv, &o)) {
    std::fprintf(stderr,
                 "usage: muravo-tools eval [--fv FILE] [--keys FILE] [MOVE ...]\n"
                 "       muravo-tools eval --bench [--fv FILE] [--keys FILE] GAMES ...\n");
    return 2;
  }
  // 1. Data: geometry, keys, an empty cache, the weights.
  init_geometry();
  if (!load_hash_keys(o.keys)) return 1;
  if (o.bench) return run_eval_bench(o.fv, o.words);
  clear_eval_cache(eval_cache);
  if (!load_evaluation(o.fv)) return 1;

  // 2. The start position, evaluated from scratch.
  Position p;
  set_start_position(p);
  int side = BLACK;
  EvalState state;  // the pair views are left unknown: every path is checked without them
  state.score = evaluate_full(p, state.b, state.w, &state.count);

  // 3. Every move: full, incremental and cache paths must agree.
  for (size_t i = 0; i < o.words.size(); ++i) {
    const std::string& word = o.words[i];
    const int ply = static_cast<int>(i) + 1;
    Move m;
    if (!decode_usi_move(word, side, p, &m)) {
      std::fprintf(stderr, "eval: move %d '%s' is not a USI move\n", ply, word.c_str());
      return 2;
    }
    if (!is_legal_by_rules(side, p, m)) {
      std::fprintf(stderr, "eval: move %d '%s' is not legal here\n", ply, word.c_str());
      return 2;
    }
    const Position previous = p;
    make_move(side, p, m);
    side = 1 - side;

    FeatureLists full;
    full.score = evaluate_full(p, full.b, full.w, &full.count);
    const int32_t full_total = evaluation_total(side, p, full.score);

    EvalState delta_state;
    int32_t delta = 0;
    if (evaluation_delta(p, previous, side, m, &delta, state, &delta_state)) {
      delta_state.score = state.score + delta;
      if (!agrees("incremental", ply, word, delta_state,
                  evaluation_total(side, p, delta_state.score), full, full_total))
        return 1;
    }
    EvalState next;
    const int32_t next_total = evaluate_incremental(side, p, previous, m, state, &next, eval_cache);
    if (!agrees("evaluate_incremental", ply, word, next, next_total, full, full_total)) return 1;
    // The same position again must come from the cache, whatever previous says.
    EvalState hit;
    Move null_move;
    const int32_t hit_total =
        evaluate_incremental(side, p, p, null_move, EvalState{}, &hit, eval_cache);
    if (!agrees("cache", ply, word, hit, hit_total, full, full_total)) return 1;
    state = next;
    state.views = PairViews{};
  }

  // 4. The terms of the final position.
  const int32_t area = king_area_value(p);
  std::printf("side_to_move %s\n", side == BLACK ? "black" : "white");
  std::printf("material %d\n", p.material);
  std::printf("positional %d\n", state.score);
  std::printf("king_area %d\n", area);
  std::printf("evaluation %d\n", evaluation_total(side, p, state.score));
  return 0;
}
