/*
 * Starting state: no abort, no node or iteration limit, info lines on, classic report.
 */
#include "search/control.h"

std::atomic<int32_t> search_abort{0};
std::atomic<int32_t> time_limit_ms{0};
int32_t search_start_tick = 0;
int32_t info_output = 1;
int32_t time_used_ms = 0;
std::atomic<int32_t> iteration_time_limit_ms{INT32_MAX};
int32_t node_limit = 0;
int32_t report_style = REPORT_CLASSIC;
