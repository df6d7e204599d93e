/*
 * Turns a text file of labelled games into training samples, one game per line. Each parsed game
 * is assigned whole to one set, then replayed through a callback that filters its positions and
 * adds the survivors. Malformed lines are reported and skipped; only a file that cannot be opened
 * or read makes the load fail.
 */
#include "learn/load_training_data.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "learn/labelled_games.h"
#include "learn/quiet_leaf.h"

bool load_training_data(const char* path, const SkipRules& rules, int holdout_every,
                        TrainingSet* train, TrainingSet* held_out, LoadStats* stats,
                        std::string* error) {
  std::ifstream in(path);
  if (!in) {
    *error = std::string("cannot open ") + path;
    return false;
  }
  std::string line, reason;
  LabelledGame game;
  int64_t line_number = 0;
  while (std::getline(in, line)) {
    ++line_number;
    if (line.empty() || line[0] == '#') continue;
    if (!parse_labelled_game(line, &game, &reason)) {
      std::fprintf(stderr, "%s:%lld: %s; line skipped\n", path, static_cast<long long>(line_number),
                   reason.c_str());
      ++stats->bad_lines;
      continue;
    }
    // Uses the count before this game is added: with holdout_every 10, games 0, 10 and 20 are held
    // out. The count is not reset here, so reusing `stats` for another file continues the cycle.
    TrainingSet* set = holdout_every > 0 && stats->games % holdout_every == 0 ? held_out : train;
    ++stats->games;
    const bool replayed = replay_labelled_game(game, &reason, [&](const LabelledPosition& x) {
      ++stats->positions;
      // The first matching rule takes the position, so early, in_check, mate and kept add up to
      // the positions counted.
      if (x.ply < rules.min_ply) { ++stats->early; return; }
      if (rules.skip_checks && x.in_check) { ++stats->in_check; return; }
      if (std::abs(x.label) >= rules.mate_label) { ++stats->mate; return; }
      ++stats->kept;
      if (!rules.quiet_leaf) {
        set->add(*x.position, static_cast<float>(x.label), game.result);
        return;
      }
      const QuietLeaf leaf = quiet_leaf(*x.position, x.side);
      if (leaf.plies > 0) ++stats->moved_to_leaf;
      // The leaf replaces the position, but the label stays that of the position played.
      set->add(leaf.position, static_cast<float>(x.label), game.result);
    });
    if (!replayed) {
      std::fprintf(stderr, "%s:%lld: %s; rest of the game skipped\n", path,
                   static_cast<long long>(line_number), reason.c_str());
      // Samples added before the fault stay in the set, and the game stays counted.
      ++stats->bad_lines;
    }
  }
  // A directory opens as a stream and fails only at the first read.
  if (in.bad()) {
    *error = std::string("cannot read ") + path + " (a directory, or a read error)";
    return false;
  }
  return true;
}
