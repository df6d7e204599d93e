/*
 * Turns the steady clock into a 32-bit millisecond count that wraps.
 */
#include "search/clock.h"

#include <chrono>

uint32_t tick_count() {
  using namespace std::chrono;
  return static_cast<uint32_t>(
      duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}
