// Which way the engine plays. Line 2 of setting.txt chooses it once, when "usi"
// arrives and before any search, so every thread may read it without a lock.
#pragma once
#include <cstdint>

enum EngineMode : int32_t {
  MODE_WCS = 0,       // tournament budget by minutes used (the default)
  MODE_TEST = 1,      // tournament budget: fixed depth and time per move
  MODE_STANDARD = 2,  // the GUI's clock, USI options, GUI pondering
};

extern EngineMode engine_mode;
