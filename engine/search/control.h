// How the searches are limited, stopped and heard: shared by the think step,
// pondering, the "position" command, the benchmark and the searches.
#pragma once
#include <atomic>
#include <climits>
#include <cstdint>

// The limits of the running search and its stop signal, shared by every search.
// The main thread writes the atomic members while a search runs ("stop",
// "ponderhit", the end of pondering); the others are set before it starts.
// begin_root_search lifts the limits of the standard USI mode, so every other
// search runs without them.
struct SearchControl {
  std::atomic<int32_t> stop{0};  // 1 makes a running search return
  std::atomic<int32_t> time_limit_ms{0};
  std::atomic<int32_t> iteration_time_limit_ms{INT32_MAX};  // no iteration starts after this
  int32_t start_tick = 0;  // tick count at the start of the search
  int32_t node_limit = 0;  // 0: none; else the search stops at this node count
};
extern SearchControl search_control;

extern int32_t info_output;                 // 1 from program start; 0 silences "info"

enum ReportStyle : int32_t {
  REPORT_CLASSIC = 0,   // the tournament modes' lines
  REPORT_STANDARD = 1,  // standard USI "info" fields only
};
extern int32_t report_style;
