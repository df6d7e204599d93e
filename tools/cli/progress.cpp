/*
 * Times a job with the steady clock and writes the amount done, the average rate since the start
 * and the estimated time left to stderr, at most once per interval.
 */
#include "tools/cli/progress.h"

#include <cstdio>
#include <utility>

// last_ copies start_, which the class declares first, so the first line waits a full interval.
Progress::Progress(std::string job, const char* unit, double total, int decimals, double interval_seconds)
    : job_(std::move(job)), unit_(unit), total_(total), decimals_(decimals), interval_(interval_seconds),
      start_(std::chrono::steady_clock::now()), last_(start_) {}

void Progress::update(double done) {
  const auto now = std::chrono::steady_clock::now();
  if (std::chrono::duration<double>(now - last_).count() < interval_) return;
  last_ = now;
  const double elapsed = std::chrono::duration<double>(now - start_).count();
  const double rate = done / elapsed;
  // With 25 of 100 done in 10 s, the rate is 2.5 and 75 / 2.5 = 30 s are left. A zero rate or a
  // passed total gives 0.
  const double left = rate > 0 && total_ > done ? (total_ - done) / rate : 0;
  std::fprintf(stderr, "%s: %.*f of %.*f %s (%.1f%%), %.*f %s/s, %.0f s left\n", job_.c_str(), decimals_, done,
               decimals_, total_, unit_, total_ > 0 ? 100 * done / total_ : 100.0, decimals_, rate, unit_, left);
}
