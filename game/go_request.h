// A "go" command of the standard USI mode and the time it may take.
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

// Limits of one move, in milliseconds from the start of its clock: no iteration
// begins after `soft_ms`, the search stops at `hard_ms`. NO_TIME_LIMIT for none.
struct TimeBudget {
  int32_t soft_ms;
  int32_t hard_ms;
};

// The budget of a move for `side` at `game_ply` under the clock of `go`. The hard
// limit stays `margin_ms` inside what the clock allows (the remaining time plus
// the byoyomi; an increment only arrives after the move) and never exceeds it.
// Without clock fields (or with "go infinite") there is no limit.
TimeBudget allocate_time(const GoRequest& go, int side, int32_t game_ply, int32_t margin_ms);
