// Program entry: "CUI..." as first argument runs the benchmark, otherwise USI.
#include <cstdio>
#include <cstring>

#include "bench/benchmark.h"
#include "eval/load_evaluation.h"
#include "eval/weights.h"
#include "files/end_process.h"
#include "game/init_game.h"
#include "search/clock.h"
#include "usi/command_loop.h"
#include "usi/input_thread.h"

namespace {
int run_benchmark() {
  init_game();
  // Messages about making the weight file go to stderr only: stdout is the benchmark's.
  if (!load_evaluation("./fv.bin", WeightMaking::QUIET)) {
    std::fprintf(stderr, "muravo: cannot run the benchmark without ./fv.bin\n");
    return 1;
  }
  uint32_t start = tick_count();
  benchmark();
  std::printf("time=%.3f\n", (tick_count() - start) * 0.001);
  return 0;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && std::strncmp(argv[1], "CUI", 3) == 0) return run_benchmark();

  // 1. Every reply reaches the front end at once.
  std::setvbuf(stdout, nullptr, _IONBF, 0);

  // 2. The console input thread.
  if (!start_input_thread()) {
    std::printf("Failed to begin thread\n");
    return -1;
  }

  // 3. Weights are loaded on "usi"; the game state now.
  init_game();

  // 4. Until the input thread ends the process.
  command_loop();
}
