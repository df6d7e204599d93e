// The standard USI mode's time manager: how long a move may take under the clock of "go".
#pragma once
#include <cstdint>

#include "game/go_request.h"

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
