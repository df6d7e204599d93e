// The "go" being answered, as the main thread steers it while the search thread
// runs it: "stop", "ponderhit" and, in the standard USI mode, the time limits.
#pragma once
#include <atomic>
#include <cstdint>

#include "game/go_request.h"

// Main thread, before the search thread starts on `go`: no stop or ponderhit yet.
// In the standard USI mode the limits keep usi_margin_ms inside the clock.
void go_control_begin(const GoRequest& go);

// Search thread, right after begin_root_search: sets the standard mode's time
// and node limits for `side` at `game_ply` (none while "go ponder" waits for
// "ponderhit"), and aborts the search at once when "stop" came already.
void go_control_arm(int side, int32_t game_ply);

// Main thread: the search ends now and its answer is due at once.
void go_control_stop();

// True when "stop" came for the running (or last) "go".
bool go_control_stopped();

// Main thread: the pondered move was played; the clock runs from `now` (tick count).
void go_control_ponderhit(uint32_t now);

// Search thread, with its answer ready: returns once the answer may be sent,
// which for "go infinite" and an unanswered "go ponder" means after "stop" or
// "ponderhit".
void go_control_wait_release();

// Turns true on "stop" for the running "go" (for searches that poll a flag).
const std::atomic<bool>* go_control_stop_flag();

// The soft budget (ms from "go") of the running "go" for `side` at `game_ply`;
// NO_TIME_LIMIT outside the standard mode, for "go infinite" and while "go
// ponder" waits for "ponderhit".
int32_t go_control_soft_ms(int side, int32_t game_ply);
