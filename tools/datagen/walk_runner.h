// Runs the random walks over a stream of labelled games on several threads,
// writing the lines in game order so that the output depends only on the
// input and the seed.
#pragma once
#include <cstdint>
#include <functional>
#include <istream>
#include <ostream>
#include <string>

#include "tools/datagen/walk.h"
#include "tools/learn/position_shard.h"

struct WalkRunStats {
  int64_t games = 0;          // well-formed game lines read (the next game's index)
  int64_t malformed = 0;      // lines skipped as malformed
  int64_t rejected = 0;       // games cut short by a move libosl rejects
  WalkCounts counts;
};

// Walks every game of `in` with `threads` threads (each with its own
// labeller) and writes the lines to `out`; reasons for skipped lines go to
// `log`. `progress(stats)` is called after each batch of games.
WalkRunStats run_walks(std::istream& in, std::ostream& out, const WalkOptions& options, int threads,
                       std::ostream& log, const std::function<void(const WalkRunStats&)>& progress);

// The same over the records of a shard, a game being a run of records with one
// game index (the shard's own numbering, kept in the lines written); the stats'
// `games` counts those runs. False with the reason when the shard cannot be read
// to its end or a record does not decode.
bool run_shard_walks(PositionShardReader& in, std::ostream& out, const WalkOptions& options, int threads,
                     std::ostream& log, const std::function<void(const WalkRunStats&)>& progress,
                     std::string* error);
