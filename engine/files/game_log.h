// The plain-text logs under ./log: the per-game log and the board log.
#pragma once

#include "position/position.h"

// "./log/<tick>.log" of the running game; set by create_game_log.
extern char game_log_path[64];

// Points game_log_path at "./log/<tick>.log" for the given tick count and creates
// that file empty; creates ./log first when it is missing. Failures are ignored:
// logging never stops the engine from answering.
void create_game_log(uint32_t tick);

// Appends `line` and a line feed to the per-game log (opened and closed per call).
// A log that cannot be opened is skipped.
void append_game_log(const char* line);

// Appends one block for `p` to ./log/log2.txt: a line of 32 hyphens, nine rank
// lines of "%+d" cells (a blank after one-digit codes, then ","), and one line of
// hand counts per side ("%d, " each).
void log_board(const Position& p);
