// Search-control globals shared by the think step, pondering, the "position"
// command, the benchmark and the searches.
#pragma once
#include <atomic>
#include <cstdint>

// Written by the main thread while a pondering search runs, hence atomic.
extern std::atomic<int32_t> search_abort;   // 1 makes a running search return
extern std::atomic<int32_t> time_limit_ms;
extern int32_t search_start_tick;           // tick count at the start of the search
extern int32_t node_count;
extern int32_t info_output;                 // 1 from program start; 0 silences "info"
extern int32_t inaniwa_mode;                // 0, 1 or 2; read by the evaluation
extern int32_t time_used_ms;                // the engine's clock in this game
