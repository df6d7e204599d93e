/*
 * Formats the results of a batch and gathers its statistics. Each row is printed on its own as it
 * arrives, while MateTotals folds the same rows into overall sums and into buckets chosen by known
 * length. The totals are printed from those sums, so rows must be added first.
 */
#include "tools/mate_batch/batch_report.h"

#include <algorithm>
#include <cstdio>

const char* mate_status_text(MateStatus s) {
  return s == MateStatus::MATE ? "mate" : s == MateStatus::NO_MATE ? "nomate" : "unknown";
}

double nodes_per_second(uint64_t nodes, int64_t ms) { return ms > 0 ? nodes * 1000.0 / ms : 0.0; }

void print_mate_row(const MateRow& row) {
  char plies[16] = "";
  // The leading space belongs to the number, so a mate reads "mate 5" while the other results end
  // right after their word.
  if (row.status == MateStatus::MATE) std::snprintf(plies, sizeof plies, " %d", row.plies);
  const std::string known = row.known < 0 ? "-" : row.known == 0 ? "nomate" : std::to_string(row.known);
  std::printf("%d\t%s%s\tknown %s\tnodes %llu\tms %lld\tus %lld\t%s\n", row.number, mate_status_text(row.status),
              plies, known.c_str(), static_cast<unsigned long long>(row.nodes),
              static_cast<long long>(row.milliseconds), static_cast<long long>(row.microseconds), row.line.c_str());
  std::fflush(stdout);
}

void MateTotals::add(const MateRow& row) {
  ++count_;
  nodes_ += row.nodes;
  ms_ += row.milliseconds;
  times_.push_back(row.milliseconds);
  mates_ += row.status == MateStatus::MATE;
  nomates_ += row.status == MateStatus::NO_MATE;
  unknown_ += row.status == MateStatus::UNKNOWN;
  // The length found is not compared with the known one; an unlabelled row counts as solved when a
  // mate is found.
  const bool right = row.known == 0 ? row.status == MateStatus::NO_MATE : row.status == MateStatus::MATE;
  for (Bucket& b : buckets_) {
    if (row.known < b.lo || row.known > b.hi) continue;
    ++b.count;
    b.solved += right;
    b.nodes += row.nodes;
    b.ms += row.milliseconds;
  }
}

void MateTotals::print() const {
  // Sorts a copy, because print() is const and must leave the totals unchanged.
  std::vector<int64_t> times = times_;
  std::sort(times.begin(), times.end());
  for (const Bucket& b : buckets_)
    if (b.count > 0)
      std::printf("length %s: solved %d/%d nodes %llu time %lld ms\n", b.name, b.solved, b.count,
                  static_cast<unsigned long long>(b.nodes), static_cast<long long>(b.ms));
  std::printf("total: positions %d mate %d nomate %d unknown %d nodes %llu time %lld ms median %lld ms nps %.0f\n",
              count_, mates_, nomates_, unknown_, static_cast<unsigned long long>(nodes_),
              static_cast<long long>(ms_), static_cast<long long>(times.empty() ? 0 : times[times.size() / 2]),
              nodes_per_second(nodes_, ms_));
}
