// Work split over threads, the calling thread taking part.
#pragma once
#include <thread>
#include <vector>

// Runs body(t) for t = 0..threads-1 on that many threads; body(0) on the caller's.
template <class Body>
void run_parallel(int threads, Body&& body) {
  std::vector<std::thread> pool;
  for (int t = 1; t < threads; ++t) pool.emplace_back([&body, t] { body(t); });
  body(0);
  for (std::thread& x : pool) x.join();
}
