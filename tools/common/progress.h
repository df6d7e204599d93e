// Progress of a long job on stderr: how much is done, the rate and the time left.
// On a terminal one line is redrawn in place twice a second; elsewhere (a log file,
// a pipe) a plain line comes at the interval.
#pragma once
#include <chrono>
#include <string>

class Progress {
 public:
  // `total` in `unit`s (say "MB" or "records"), printed with `decimals` digits after
  // the point; nothing is printed for a job that ends within the first interval.
  Progress(std::string job, const char* unit, double total, int decimals = 0, double interval_seconds = 5);
  ~Progress() { finish(); }
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;
  // Prints (or redraws) the line when its interval has passed since the last one.
  void update(double done);
  // Ends a line left open on a terminal, keeping it on the screen.
  void finish();
  // Erases a line left open on a terminal: call it before other output, which the
  // next update then redraws the line below.
  void clear();
  // The line for `done` after `elapsed` seconds, as update prints it.
  std::string line(double done, double elapsed) const;

 private:
  std::string job_;
  const char* unit_;
  double total_;
  int decimals_;
  double interval_;
  bool terminal_;
  bool open_line_ = false;
  std::chrono::steady_clock::time_point start_, last_;
};
