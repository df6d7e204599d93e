// A self-play generation in a folder, played by one or many ranks.
//
// Games are grouped in chunks of `chunk_games` consecutive indices; chunk c
// belongs to rank c % size and is written as its own shard,
// games-FFFFFFFFF-LLLLLLLLL.shard (first index, one past the last), through a
// temporary file renamed into place. A chunk whose shard exists is done, so a
// rerun after an interruption plays only what is missing, with any number of
// ranks. manifest.txt holds the settings the games depend on; a rerun with
// other settings is refused rather than mixing two kinds of games. Merging
// reads the chunks in index order, so the merged shard does not depend on how
// many ranks played them.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "tools/datagen/selfplay_game.h"

struct SelfplayJob {
  std::string dir;
  int64_t games = 0;
  int chunk_games = 32;
  SelfplayOptions options;
  std::string weights;  // as given, for the manifest
  std::string book;
};

struct RankReport {
  int64_t chunks_played = 0, chunks_skipped = 0;
  int64_t games = 0, positions = 0, nodes = 0;
  int64_t ends[6] = {};     // games by GameEnd
  int64_t results[4] = {};  // games by GameResult
};

// The manifest's text for `job`: one "name value" line per setting the games
// depend on (the game count is not one: a generation may be extended).
std::string selfplay_manifest(const SelfplayJob& job);

// The shard of the chunk that starts at game `first`.
std::string chunk_path(const SelfplayJob& job, int64_t first);

// Creates the folder and its manifest, or checks the manifest already there.
// Safe to run from every rank at once. False with the reason when the folder
// cannot be made or holds a generation with other settings.
bool open_selfplay_dir(const SelfplayJob& job, int rank, std::string* error);

// Plays the chunks of `rank` among `size` that are not done yet. `progress`
// is called after each game with the report so far and the games this rank
// still has to play. Pre: open_selfplay_dir, prepare_selfplay_engine and
// Labeller::load_weights succeeded.
bool run_selfplay_rank(const SelfplayJob& job, int rank, int size, Labeller& labeller, RankReport* report,
                       const std::function<void(const RankReport&, int64_t games_left)>& progress,
                       std::string* error);

// Writes the games [0, games) of the generation in `dir` (every game of the
// chunks that follow on from game 0 when `games` is negative), chunk after
// chunk in index order, to one shard at `out`. Of two shards starting at the
// same game (a chunk cut short by an earlier, smaller --games) the longer one
// that fits is taken. False with the reason when a game is missing, a shard is
// unreadable, or a record's game lies outside its shard's range or out of order.
bool merge_selfplay(const std::string& dir, int64_t games, const std::string& out, uint64_t* records,
                    std::string* error);
