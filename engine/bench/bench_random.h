// The benchmark's pseudo-random generator: fixed arithmetic, so that every build on every
// platform samples the same positions and counts the same nodes.
#pragma once
#include <cstdint>

// The linear congruential generator of the Windows C runtime's rand(): 15-bit results.
struct BenchRandom {
  uint32_t state;
  explicit BenchRandom(uint32_t seed) : state(seed) {}
  int next() {
    state = state * 214013u + 2531011u;
    return static_cast<int>((state >> 16) & 0x7FFF);
  }
};
