// Progress of a long job on stderr: how much is done, the rate and the time left.
#pragma once
#include <chrono>
#include <string>

class Progress {
 public:
  // `total` in `unit`s (say "MB" or "records"), printed with `decimals` digits after
  // the point; nothing is printed for a job that ends within the first interval.
  Progress(std::string job, const char* unit, double total, int decimals = 0, double interval_seconds = 5);
  // Prints a line when the interval has passed since the last one.
  void update(double done);

 private:
  std::string job_;
  const char* unit_;
  double total_;
  int decimals_;
  double interval_;
  std::chrono::steady_clock::time_point start_, last_;
};
