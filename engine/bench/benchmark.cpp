#include "bench/benchmark.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "bench/bench_random.h"
#include "position/game_state.h"
#include "position/make_move.h"
#include "position/start_position.h"
#include "records/game_record.h"
#include "records/records.h"
#include "search/control.h"
#include "search/history.h"
#include "search/root_search.h"
#include "search/search_thread.h"
#include "search/tt.h"

namespace {
constexpr int SAMPLE_LIMIT = 100;
constexpr int SAMPLE_ONE_IN = 50;
constexpr int32_t BENCH_DEPTH = 20;          // five plies, in quarter plies
constexpr int32_t BENCH_TIME_MS = 600000;    // the depth alone ends every search

// Searches the root position for `side` as the benchmark does (steps 6 to 8).
void search_sample(int side) {
  std::printf(".");
  std::fflush(stdout);
  prepare_history();
  tt_clear();
  begin_root_search(BENCH_TIME_MS);
  root_search(side, BENCH_DEPTH);
}
}  // namespace

void benchmark() {
  // 1. No "info" lines.
  info_output = 0;
  int samples = 0;
  // 2. The games; a missing file leaves every record empty.
  std::vector<BenchRecord> records(BENCH_RECORD_LIMIT);
  //    The count printed stays the same (0) either way, so say why on stderr.
  if (std::FILE* f = std::fopen("./records2.csa", "rb")) {
    if (read_csa_records(records.data(), BENCH_RECORD_LIMIT, f) == 0)
      std::fprintf(stderr, "muravo: ./records2.csa holds no game (empty, or not readable)\n");
  } else {
    std::fprintf(stderr, "muravo: cannot open ./records2.csa: %s; no game to search\n", std::strerror(errno));
  }
  // 3. The sampling sequence.
  BenchRandom random(0);
  // 4. One node count for the whole run.
  main_search_thread.node_count = 0;
  // 5. Every record in order.
  for (int i = 0; i < BENCH_RECORD_LIMIT; ++i) {
    set_start_position(root_position);
    game_ply = 0;
    const std::vector<Move>& moves = records[i].moves;
    if (moves.empty()) continue;
    int side = BLACK;
    do {
      if (random.next() % SAMPLE_ONE_IN == 0) {
        // 6.-8. Search this position.
        search_sample(side);
        // 9. The last sample ends the run at once.
        if (++samples == SAMPLE_LIMIT) {
          std::printf("node=%d\n", main_search_thread.node_count);
          return;
        }
      }
      const Move& m = moves[game_ply];
      if (!is_legal_record_move(side, root_position, m)) {
        std::fprintf(stderr, "records2.csa: game %d, move %d is not legal; the rest of the game is skipped\n",
                     i + 1, game_ply + 1);
        break;
      }
      make_move(side, root_position, m);
      ++game_ply;
      side = 1 - side;
    } while (game_ply < static_cast<int>(moves.size()));
  }
  // 10. Fewer samples than the limit.
  std::printf("node=%d\n", main_search_thread.node_count);
}
