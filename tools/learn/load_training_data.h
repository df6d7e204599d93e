// Streams a file of labelled games into training and held-out samples.
#pragma once
#include <cstdint>
#include <string>

#include "tools/learn/packed_position.h"
#include "tools/learn/training_set.h"

// Which positions become samples; every rule can be changed from the command line.
struct SkipRules {
  int min_ply = 16;           // positions before this ply are skipped
  bool skip_checks = true;    // side to move in check
  int32_t mate_label = 30000; // |label| at or above this is a mate score
  bool quiet_leaf = true;     // train on the leaf of a capture search, not the position
};

struct LoadStats {
  int64_t games = 0, bad_lines = 0, positions = 0, kept = 0;
  int64_t early = 0, in_check = 0, mate = 0, moved_to_leaf = 0;
  int64_t left_out = 0;  // positions of held-out games in a positions file
};

// Reads `path` line by line (any number of lines); game number g (0-based,
// in file order) goes to `held_out` when holdout_every > 0 and g is a
// multiple of it, else to `train`. A malformed line or an illegal move is
// reported on stderr with its line number and skipped. False, with a
// message in `error`, when the file cannot be opened or read.
bool load_training_data(const char* path, const SkipRules& rules, int holdout_every,
                        TrainingSet* train, TrainingSet* held_out, LoadStats* stats,
                        std::string* error);

// Reads a file of labelled positions (see labelled_positions.h) into `train`
// with the same skip rules (the ply rule aside: a line has no ply). Positions
// reached from a held-out game (game % holdout_every == 0) are left out, so
// the held-out games stay unseen. With use_results false a sample's target is
// its label alone. Bad lines are reported on stderr and skipped.
bool load_training_positions(const char* path, const SkipRules& rules, int holdout_every,
                             bool use_results, TrainingSet* train, LoadStats* stats,
                             std::string* error);

// Applies the skip rules (all but the ply rule) to one position and adds it,
// or the quiet leaf of its capture search, to `set`.
void add_sample(const Position& p, int side, bool in_check, int32_t label, int result, const SkipRules& rules,
                TrainingSet* set, LoadStats* stats);

// One packed record as a sample of the training part (held_out false) or of
// the held-out part (games with game % holdout_every == 0): a record of the
// other part is only counted as left out (without unpacking it: the game index
// is read from its first field), the rest go through every skip rule, the ply
// rule included. The game's result is the sample's unless use_results is false
// or the result is unknown. False, with the reason, for a record of the part
// that does not unpack. Needs init_geometry() and the keys.
bool add_packed_sample(const PackedPosition& record, const SkipRules& rules, int holdout_every, bool held_out,
                       bool use_results, TrainingSet* set, LoadStats* stats, std::string* error);
