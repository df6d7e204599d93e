// libosl's checkmate search (DualDfpn) on one position, within a time budget.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "mate/dfpn.h"

namespace osl {
class NumEffectState;
}

struct OslMateLimits {
  int64_t milliseconds = 2000;
  uint64_t nodes = 0;  // 0: no node limit
};

struct OslMateResult {
  MateStatus status = MateStatus::UNKNOWN;
  std::vector<std::string> line;  // USI moves of the proof's main line (mates only)
  uint64_t nodes = 0;
  int64_t milliseconds = 0;
};

// Whether the side to move in `state` mates by checks. libosl's search takes a node
// limit only, so it runs with growing limits while the clock allows; a fresh table
// each call. Needs osl::OslConfig::setUp() first.
OslMateResult osl_mate(const osl::NumEffectState& state, const OslMateLimits& limits);
