// The result lines of a batch of mate positions and their totals by known mate
// length, in one format for every solver so that scripts can compare them.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "mate/dfpn.h"

// One solved position; `plies` is the length of the line found (mates only).
struct MateRow {
  int number = 0;
  MateStatus status = MateStatus::UNKNOWN;
  int plies = 0;
  int known = -1;
  uint64_t nodes = 0;
  int64_t milliseconds = 0;
  std::string line;
  int64_t microseconds = 0;  // wall time of the whole call, set by the batch for every solver alike
};

// "mate", "nomate" or "unknown".
const char* mate_status_text(MateStatus s);

// Nodes per second; 0 when no time was measured.
double nodes_per_second(uint64_t nodes, int64_t ms);

// Prints `row` as "NUMBER<TAB>RESULT<TAB>known K<TAB>nodes N<TAB>ms T<TAB>us U<TAB>LINE" and
// flushes.
void print_mate_row(const MateRow& row);

// Running totals of a batch: overall and by known length (1-3, 5-7, 9-13, 15+ plies,
// no mate, unlabelled). A position counts as solved when a mate is found for a known
// mate, or no mate is proved for a known no-mate position.
class MateTotals {
 public:
  void add(const MateRow& row);
  // "length B: ..." for each non-empty bucket, then the "total: ..." line.
  void print() const;

 private:
  struct Bucket {
    const char* name;
    int lo, hi;
    int count = 0, solved = 0;
    uint64_t nodes = 0;
    int64_t ms = 0;
  };
  Bucket buckets_[6] = {{"1-3", 1, 3},   {"5-7", 5, 7},     {"9-13", 9, 13},
                        {"15+", 15, 9999}, {"no mate", 0, 0}, {"unlabelled", -1, -1}};
  int count_ = 0, mates_ = 0, nomates_ = 0, unknown_ = 0;
  uint64_t nodes_ = 0;
  int64_t ms_ = 0;
  std::vector<int64_t> times_;
};
