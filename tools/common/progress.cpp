/*
 * Reports a long job's progress on stderr, throttled by a steady clock. update() checks the time
 * since the start and since the last print, builds its text through line(), then either redraws
 * one terminal line or writes a full line to a log. A redraw leaves that line open, and the shared
 * open_line_ flag tells clear() and finish() whether there is one to erase or end.
 */
#include "tools/common/progress.h"

#include <cstdio>
#include <utility>

#ifdef _WIN32
#include <io.h>
#define stderr_is_terminal() (_isatty(_fileno(stderr)) != 0)
#else
#include <unistd.h>
#define stderr_is_terminal() (isatty(fileno(stderr)) != 0)
#endif

namespace {
constexpr double TERMINAL_INTERVAL = 0.5;  // seconds between redraws on a terminal
}  // namespace

Progress::Progress(std::string job, const char* unit, double total, int decimals, double interval_seconds)
    : job_(std::move(job)), unit_(unit), total_(total), decimals_(decimals), interval_(interval_seconds),
      terminal_(stderr_is_terminal()), start_(std::chrono::steady_clock::now()), last_(start_) {}

void Progress::clear() {
  if (open_line_) std::fputs("\r\033[K", stderr);
  open_line_ = false;
}

void Progress::finish() {
  if (open_line_) std::fputc('\n', stderr);
  open_line_ = false;
}

std::string Progress::line(double done, double elapsed) const {
  const double rate = elapsed > 0 ? done / elapsed : 0;
  // Zero while there is no rate and once the total is reached. With 25 of 100 done in 10 s the
  // rate is 2.5/s, so 75 / 2.5 = 30 s are left.
  const double left = rate > 0 && total_ > done ? (total_ - done) / rate : 0;
  char text[256];
  std::snprintf(text, sizeof text, "%s: %.*f of %.*f %s (%.1f%%), %.*f %s/s, %.0f s left", job_.c_str(), decimals_,
                done, decimals_, total_, unit_, total_ > 0 ? 100 * done / total_ : 100.0, decimals_, rate, unit_,
                left);
  return text;
}

void Progress::update(double done) {
  const auto now = std::chrono::steady_clock::now();
  const double since_start = std::chrono::duration<double>(now - start_).count();
  const double since_last = std::chrono::duration<double>(now - last_).count();
  // A short job stays silent; a terminal is redrawn more often than a log gets lines.
  if (since_start < interval_ || since_last < (terminal_ ? TERMINAL_INTERVAL : interval_)) return;
  last_ = now;
  const std::string text = line(done, since_start);
  if (terminal_) {
    std::fprintf(stderr, "\r%s\033[K", text.c_str());
    open_line_ = true;
  } else {
    std::fprintf(stderr, "%s\n", text.c_str());
  }
  std::fflush(stderr);
}
