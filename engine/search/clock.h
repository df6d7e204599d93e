// Millisecond tick counter (milliseconds since an arbitrary start, 32-bit, wraps).
#pragma once
#include <cstdint>

uint32_t tick_count();
