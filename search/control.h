// Search-control globals shared by the think step, pondering, the "position"
// command, the benchmark and the searches.
#pragma once
#include <atomic>
#include <cstdint>

// Written by the main thread while a pondering search runs, hence atomic.
extern std::atomic<int32_t> search_abort;   // 1 makes a running search return
extern std::atomic<int32_t> time_limit_ms;
extern int32_t search_start_tick;           // tick count at the start of the search
extern int32_t info_output;                 // 1 from program start; 0 silences "info"
extern int32_t time_used_ms;                // the engine's clock in this game

// Limits of the standard USI mode. begin_root_search lifts the
// limits, so every other search runs without them.
extern std::atomic<int32_t> iteration_time_limit_ms;  // no iteration starts after this
extern int32_t node_limit;  // 0: none; else the search stops at this node count

enum ReportStyle : int32_t {
  REPORT_CLASSIC = 0,   // the tournament modes' lines
  REPORT_STANDARD = 1,  // standard USI "info" fields only
};
extern int32_t report_style;
