// Random walks from the positions of one labelled game: new, varied positions
// near real play, each labelled by libosl.
#pragma once
#include <cstdint>
#include <string>

#include "tools/learn/labelled_games.h"

class Labeller;

struct WalkOptions {
  uint64_t seed = 0;
  int walks_per_position = 1;
  int length = 4;       // plies per walk at most
  int margin = 300;     // centipawns a random move may lose
  int min_ply = 16;     // earlier positions repeat across games (openings)
  int every = 1;        // start walks at every Nth position from min_ply on
  int tries = 8;        // random moves tried per step before the walk ends
};

struct WalkCounts {
  int64_t starts = 0;     // positions walks started from
  int64_t written = 0;    // lines written
  int64_t searches = 0;   // quiescence searches made
};

// Walks from the positions of game number `index` (seeded by seed + index,
// with a fresh hash table, so the lines do not depend on other games) and
// appends one line "index RESULT SFEN LABEL" per position reached to `out`.
// False with a reason in `error` when libosl rejects a move of the game; the
// lines of the positions before it are kept.
bool walk_game(const LabelledGame& game, int64_t index, const WalkOptions& options,
               Labeller& labeller, std::string* out, WalkCounts* counts, std::string* error);
