// The engine's answer to "go mate <ms>|infinite".
#pragma once
#include <atomic>
#include <functional>
#include <string>
#include <string_view>

#include "mate/dfpn.h"
#include "position/position.h"

// Reads the time of a "go mate" line: a number of milliseconds, "infinite" or nothing
// (no limit). False, with the reason in *error, on anything else.
bool parse_go_mate(std::string_view line, MateLimits* limits, std::string* error);

// Solves for `side` to move in `p` and reports through `out`, one line per call without
// the line feed: "info time T nodes N nps N hashfull N" about once a second and at the
// end, then "checkmate MOVE ..." (the attacker's checks and the longest defence known,
// ending in mate), "checkmate nomate" or "checkmate timeout" (time, node limit or *stop).
void go_mate(const Position& p, int side, const MateLimits& limits, const std::atomic<bool>* stop,
             const std::function<void(const std::string&)>& out);

// The command loop's hook: parses `line` and answers it on standard output. A bad time
// gets an "info string" line and "checkmate timeout". *stop (may be null) ends the
// search early.
void answer_go_mate(std::string_view line, const Position& p, int side, const std::atomic<bool>* stop);
