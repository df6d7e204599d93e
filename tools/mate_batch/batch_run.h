// One solver over a whole file of mate positions, with the result lines and totals of
// batch_report.h.
#pragma once
#include <functional>

#include "position/position.h"
#include "tools/mate_batch/batch_report.h"

// Solves `side` to move in `p` (the batch fills in the known result); sets `*fault`
// when the result must fail the run (a faulty line, a position the solver cannot
// take), after saying why.
using MateBatchSolver = std::function<MateRow(const Position& p, int side, int number, bool* fault)>;

// Reads the positions of the file at `path` (position_file.h), solves each with
// `solve`, prints its line, then the totals. Unreadable positions are reported on
// stderr as "PATH: line N: ..." and skipped. Returns 0; 1 after an unreadable
// position or a fault; 2 when the file cannot be read.
int run_mate_batch(const char* path, const MateBatchSolver& solve);
