// The optional settings file ./setting.txt: engine name and time-control mode.
//
// Line 1: the name reported in "id name" and "id author".
// Line 2: "TEST <depth> <time_ms>" (fixed depth and time per move) or
//         "WCS <m1> <t1> <m2> <t2> <m3> <t3> <unused> <t4>" (time per move by
//         minutes already used), "USI [<margin_ms>]" (the standard USI mode: the
//         clock of "go", USI options, GUI pondering); anything else means WCS
//         with the defaults.
#pragma once
#include <cstdint>

#include "game/engine_mode.h"

constexpr const char* DEFAULT_ENGINE_NAME = "Muravo";

extern char engine_name[256];
extern int32_t usi_margin_ms;  // the standard mode keeps this far inside the clock
constexpr int32_t DEFAULT_USI_MARGIN_MS = 100;
extern int16_t test_depth;
extern int16_t test_time_ms;
extern int16_t wcs_minutes_1, wcs_time_1;
extern int16_t wcs_minutes_2, wcs_time_2;
extern int16_t wcs_minutes_3, wcs_time_3;
extern int16_t wcs_time_4;

// Resets engine_mode and the time settings to their defaults and parses `mode_line` (line 2, no
// line end; nullptr when the file has a single line). Numbers that are missing
// keep their defaults; a depth of 0 or less becomes 15.
void parse_mode_line(const char* mode_line);

// Reads ./setting.txt (or `path`): line 1 into engine_name, line 2 through
// parse_mode_line. Returns false, changing nothing, when the file cannot be opened
// or read (a read error, such as a directory, is reported on stderr; so is an empty file).
bool read_settings(const char* path = "./setting.txt");
