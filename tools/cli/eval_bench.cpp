/*
 * Measures how long the weights take to load and what each evaluation path costs per position over
 * recorded games, printing a name and a figure per line. Every game is first replayed into memory,
 * so reading files and making moves stay out of the timed loops. The incremental timings build on
 * each other: a first walk fills the cache and a chain of states, and the later walks reuse both.
 * Geometry and hash keys have to be set up beforehand, as tool_eval does before it calls in here.
 */
#include "tools/cli/eval_bench.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "eval/evaluate.h"
#include "eval/feature_lists.h"
#include "eval/incremental.h"
#include "eval/load_evaluation.h"
#include "eval/move_value.h"
#include "eval/stage.h"
#include "eval/weight_image.h"
#include "eval/weights.h"
#include "movegen/legal.h"
#include "position/make_move.h"
#include "position/position.h"
#include "position/start_position.h"
#include "records/usi_games.h"
#include "tools/cli/game_files.h"

namespace {
using Clock = std::chrono::steady_clock;

double elapsed_ns(Clock::time_point since) {
  return std::chrono::duration<double, std::nano>(Clock::now() - since).count();
}

// A played game: positions[0] is the start and positions[i + 1] follows moves[i],
// after which sides[i] is to move.
struct Game {
  // Holds one entry more than moves and sides. After two moves there are three positions, and
  // sides is WHITE, BLACK, since BLACK moves first.
  std::vector<Position> positions;
  std::vector<Move> moves;
  std::vector<int> sides;
};

// The games of `path`; perft.txt-style lines keep their moves after the last tab.
bool read_games(const std::string& path, std::vector<Game>* games) {
  // Opened for every format, so a missing file is reported here, though only the USI branch reads
  // from this stream.
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "eval: cannot open %s\n", path.c_str());
    return false;
  }
  std::ostringstream text;
  std::vector<GameRecord> records;
  std::vector<std::string> notes;
  if (game_file_format(path) != GameFileFormat::USI) {
    if (!read_game_file(path.c_str(), &records)) return false;
  } else {
    // Without a tab, rfind gives npos and npos + 1 wraps to 0, so the whole line is kept.
    for (std::string line; std::getline(in, line);)
      if (!line.empty() && line[0] != '#') text << line.substr(line.rfind('\t') + 1) << '\n';
    records = read_usi_games(text.str(), &notes);
  }
  for (const GameRecord& record : records) {
    Game g;
    Position p;
    set_start_position(p);
    g.positions.push_back(p);
    int side = BLACK;
    for (const Move& m : record.moves) {
      // Legality is not checked here; the moves are played just as the reader returned them.
      make_move(side, p, m);
      side = 1 - side;
      g.positions.push_back(p);
      g.moves.push_back(m);
      g.sides.push_back(side);
    }
    games->push_back(g);
  }
  return true;
}

// Peak resident memory in MB, from /proc where there is one; -1 elsewhere.
long peak_resident_mb() {
  std::FILE* f = std::fopen("/proc/self/status", "r");
  if (!f) return -1;
  char line[256];
  long kb = -1;
  // The kernel gives this figure in kB, and strtol skips the padding before it: 20480 becomes 20
  // MB.
  while (std::fgets(line, sizeof line, f))
    if (std::strncmp(line, "VmHWM:", 6) == 0) kb = std::strtol(line + 6, nullptr, 10);
  std::fclose(f);
  return kb < 0 ? -1 : kb / 1024;
}

EvalCache eval_cache;  // the bench's own; no search runs beside it
}  // namespace

// Returns 1 when the weights do not load, 2 when a game file cannot be read, otherwise 0.
int run_eval_bench(const char* fv, const std::vector<std::string>& files) {
  // 1. Load time and memory.
  const Clock::time_point load_start = Clock::now();
  if (!load_evaluation(fv)) return 1;
  std::printf("load_ms %.1f\n", elapsed_ns(load_start) / 1e6);
  // Read before the games are loaded, because a peak never falls and would then include them.
  std::printf("peak_resident_mb_after_load %ld\n", peak_resident_mb());
  std::printf("weight_image %s\n", weight_image_kind());

  std::vector<Game> games;
  for (const std::string& f : files)
    if (!read_games(f, &games)) return 2;
  size_t positions = 0;
  // Counts moves, so start positions are left out; the timed loops skip them too. Two games of 100
  // moves give 200 positions, or 1000 calls over five passes.
  for (const Game& g : games) positions += g.moves.size();
  if (positions == 0) return 0;  // load figures only
  std::printf("games %zu positions %zu\n", games.size(), positions);
  // Printed at the end, so the compiler cannot drop the timed calls as unused.
  int64_t checksum = 0;
  constexpr int PASSES = 5;

  // 2. evaluate_full.
  EvalState f;
  Clock::time_point t = Clock::now();
  for (int pass = 0; pass < PASSES; ++pass)
    for (const Game& g : games)
      for (size_t i = 1; i < g.positions.size(); ++i)
        checksum += evaluate_full(g.positions[i], f.b, f.w, &f.count);
  std::printf("evaluate_full_ns %.0f\n", elapsed_ns(t) / (PASSES * positions));

  // 2a. The standard mode's stage terms, added on every evaluation when a stage file is there.
  StageTerms terms;
  terms.tempo = 1600;
  terms.tempo_late = 2500;
  for (int k = 0; k < STAGE_KINDS; ++k) terms.late[k] = -300 - 50 * k;
  const StageTable table(terms);
  t = Clock::now();
  for (int pass = 0; pass < PASSES; ++pass)
    for (const Game& g : games)
      for (size_t i = 1; i < g.positions.size(); ++i) checksum += stage_value(table, g.sides[i - 1], g.positions[i]);
  std::printf("stage_value_ns %.1f\n", elapsed_ns(t) / (PASSES * positions));

  // 3. evaluate_incremental along each game from an empty cache (misses), then
  // the same again (hits); evaluation_delta alone on the misses' inputs.
  double miss_ns = 0, hit_ns = 0, delta_ns = 0;
  size_t delta_calls = 0;
  std::vector<EvalState> chain;  // each call gets unknown pair views, so the figures stay comparable
  for (int pass = 0; pass < PASSES; ++pass)
    for (const Game& g : games) {
      const size_t moves = g.moves.size();
      if (moves == 0) continue;
      // Emptied for each game in each pass, outside the timing; otherwise the second pass would
      // find the first pass's entries and the miss figure would really measure hits.
      clear_eval_cache(eval_cache);
      chain.resize(moves + 1);
      EvalState& first = chain[0];
      first.score = evaluate_full(g.positions[0], first.b, first.w, &first.count);
      t = Clock::now();
      for (size_t i = 0; i < moves; ++i) {
        EvalState& in = chain[i];
        EvalState& out = chain[i + 1];
        // Also clears what the previous call left in this entry, so the two later walks get
        // unknown views from the chain as well.
        in.views = PairViews{};
        checksum += evaluate_incremental(g.sides[i], g.positions[i + 1], g.positions[i],
                                         g.moves[i], in, &out, eval_cache);
      }
      miss_ns += elapsed_ns(t);
      t = Clock::now();
      for (size_t i = 0; i < moves; ++i) {
        // The output goes to the scratch state f, leaving the chain as the first walk filled it.
        checksum += evaluate_incremental(g.sides[i], g.positions[i + 1], g.positions[i],
                                         g.moves[i], chain[i], &f, eval_cache);
      }
      hit_ns += elapsed_ns(t);
      int32_t delta;
      t = Clock::now();
      for (size_t i = 0; i < moves; ++i) {
        // delta is read only after a true return. Calls that return false still count in the time,
        // which is divided by all positions, not by delta_calls.
        if (evaluation_delta(g.positions[i + 1], g.positions[i], g.sides[i], g.moves[i], &delta,
                             chain[i], &f)) {
          checksum += delta;
          ++delta_calls;
        }
      }
      delta_ns += elapsed_ns(t);
    }
  std::printf("evaluate_incremental_miss_ns %.0f\n", miss_ns / (PASSES * positions));
  std::printf("evaluate_incremental_hit_ns %.0f\n", hit_ns / (PASSES * positions));
  std::printf("incremental_share_percent %.1f\n", 100.0 * delta_calls / (PASSES * positions));
  std::printf("evaluation_delta_calls_ns %.0f\n", delta_ns / (PASSES * positions));

  // 4. estimate_move_value over every legal move of every position.
  static Move list[MAX_MOVES];
  double estimate_ns = 0;
  size_t estimates = 0;
  for (const Game& g : games)
    for (size_t j = 0; j < g.moves.size(); ++j) {
      const Position& p = g.positions[j + 1];
      const int n = generate_legal_moves(g.sides[j], p, list);
      // Started after move generation, so only the estimates are timed, with one clock reading
      // pair per position.
      t = Clock::now();
      for (int pass = 0; pass < PASSES; ++pass)
        for (int i = 0; i < n; ++i) checksum += estimate_move_value(pass, p, list[i]);
      estimate_ns += elapsed_ns(t);
      estimates += static_cast<size_t>(n) * PASSES;
    }
  // With no legal move in any position the divisor becomes 1 and the figure prints as 0.0.
  std::printf("estimate_move_value_ns %.1f\n", estimate_ns / (estimates ? estimates : 1));
  std::printf("checksum %lld\n", static_cast<long long>(checksum));
  return 0;
}
