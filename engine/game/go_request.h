// A "go" command of the standard USI mode.
#pragma once
#include <cstdint>

constexpr int32_t NO_TIME_LIMIT = INT32_MAX;

// The fields of one "go" line; times in milliseconds, -1 where the line has none.
struct GoRequest {
  int64_t btime = -1, wtime = -1;
  int64_t binc = 0, winc = 0;
  int64_t byoyomi = 0;
  int64_t movetime = -1;
  int32_t depth = 0;  // plies; 0: no limit
  int64_t nodes = 0;  // 0: no limit
  bool infinite = false;
  bool ponder = false;
  uint32_t start_tick = 0;  // tick count when the line was read: the clock runs from here
};
