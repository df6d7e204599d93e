#include "tools/mate_batch/batch_run.h"

#include <chrono>
#include <cstdio>
#include <string>

#include "files/whole_file.h"
#include "tools/mate_batch/position_file.h"

int run_mate_batch(const char* path, const MateBatchSolver& solve) {
  std::string text, error;
  if (!read_whole_file(path, &text, &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 2;
  }
  MateTotals totals;
  int bad = 0;
  for (const MatePositionLine& entry : mate_position_lines(text)) {
    Position p;
    int side = BLACK;
    if (!read_position(entry.position, &p, &side, &error)) {
      std::fprintf(stderr, "%s: line %d: %s\n", path, entry.number, error.c_str());
      ++bad;
      continue;
    }
    bool fault = false;
    const auto start = std::chrono::steady_clock::now();
    MateRow row = solve(p, side, entry.number, &fault);
    row.microseconds =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count();
    bad += fault;
    row.number = entry.number;
    row.known = entry.known;
    totals.add(row);
    print_mate_row(row);
  }
  totals.print();
  return bad == 0 ? 0 : 1;
}
