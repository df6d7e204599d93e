// Shared pieces of the fuzz targets: one-time tables, a scratch file for the
// readers that take a path, and the position check that stops the run.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "records/game_record.h"

#include "position/position.h"

// Geometry and the default key table, built on the first call only.
void fuzz_init_tables();

// Writes `size` bytes to a scratch file of this process (same path every call)
// and returns its path.
const char* fuzz_file(const uint8_t* data, size_t size);

// Aborts, naming the broken invariant and `where`, when `p` fails position_is_ok.
void fuzz_check_position(const Position& p, const char* where);

// Aborts with `what` when `ok` is false.
void fuzz_require(bool ok, const char* what);

// Replays each game from the start position, aborting at a move that is not
// legal where it stands or a position that fails the check.
void fuzz_replay_games(const std::vector<GameRecord>& games);
