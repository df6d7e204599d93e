// Random walks from the positions of one labelled game: new, varied positions
// near real play, each labelled by libosl.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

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

// A position of a game to walk from, as a shard holds it (the game's moves are
// not kept there, only its positions).
struct WalkStart {
  std::string sfen;  // as position/sfen.h writes it
  int label = 0;     // centipawns, BLACK's view
  int ply = 0;       // moves played before it
};

// Walks from the positions of game `index` given in `starts` (in game order), by
// the same rules and seeding as walk_game, so that a game packed into a shard walks
// as its text would. False with a reason when libosl cannot read a start position;
// the lines of the positions before it are kept.
bool walk_positions(const std::vector<WalkStart>& starts, int64_t index, int result,
                    const WalkOptions& options, Labeller& labeller, std::string* out, WalkCounts* counts,
                    std::string* error);
