/*
 * Runs one solver over a file of positions: the file is split into entries, then each is parsed,
 * solved, timed, added to the totals and printed. The solver is a callback, so different solvers
 * share the same output.
 */
#include "tools/mate_batch/batch_run.h"

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "files/whole_file.h"
#include "tools/common/progress.h"
#include "tools/mate_batch/position_file.h"

int run_mate_batch(const char* path, const MateBatchSolver& solve) {
  std::string text, error;
  if (!read_whole_file(path, &text, &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 2;
  }
  MateTotals totals;
  int bad = 0;
  const std::vector<MatePositionLine> entries = mate_position_lines(text);
  Progress progress(std::string("mate ") + path, "positions", static_cast<double>(entries.size()));
  int done = 0;
  for (const MatePositionLine& entry : entries) {
    progress.update(done++);  // on a terminal, shown while the position is solved
    Position p;
    int side = BLACK;
    if (!read_position(entry.position, &p, &side, &error)) {
      // Takes the progress display away before other text is written.
      progress.clear();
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
    // The number and the known result come from the file entry, whatever the solver put there.
    // Both must be set before the row is added, since `known` picks the bucket.
    row.number = entry.number;
    row.known = entry.known;
    totals.add(row);
    progress.clear();
    print_mate_row(row);
  }
  progress.clear();
  totals.print();
  return bad == 0 ? 0 : 1;
}
