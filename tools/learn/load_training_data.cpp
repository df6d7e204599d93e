/*
 * Filters labelled positions from three sources (game lines, position lines and packed records)
 * into training sets, counting what happens to them. Both text loaders share one line reader,
 * which goes on after a bad line, so their return value reports only whether the file could be
 * read. All three paths end in add_sample, which applies the check and mate rules and optionally
 * swaps the position for its quiet leaf. Counters are only ever added to, so one LoadStats can
 * accumulate over several calls.
 */
#include "tools/learn/load_training_data.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "files/little_endian.h"
#include "position/sfen.h"
#include "tools/learn/labelled_games.h"
#include "tools/learn/labelled_positions.h"
#include "tools/learn/quiet_leaf.h"
#include "tools/learn/win_probability.h"

namespace {
// Calls on_line(line, number) for every line of `path` that is neither empty
// nor a comment. False, with a message in `error`, when the file cannot be
// opened or read.
template <class OnLine>
bool for_each_data_line(const char* path, std::string* error, OnLine&& on_line) {
  std::ifstream in(path);
  if (!in) {
    *error = std::string("cannot open ") + path;
    return false;
  }
  std::string line;
  int64_t line_number = 0;
  while (std::getline(in, line)) {
    // Counted before the skip below, so reported numbers match the file with its blank and comment
    // lines.
    ++line_number;
    if (line.empty() || line[0] == '#') continue;
    on_line(line, line_number);
  }
  // A directory opens as a stream and fails only at the first read.
  if (in.bad()) {
    *error = std::string("cannot read ") + path + " (a directory, or a read error)";
    return false;
  }
  return true;
}

void report_bad_line(const char* path, int64_t line_number, const std::string& reason, const char* what,
                     LoadStats* stats) {
  std::fprintf(stderr, "%s:%lld: %s; %s skipped\n", path, static_cast<long long>(line_number), reason.c_str(), what);
  ++stats->bad_lines;
}
}  // namespace

void add_sample(const Position& p, int side, bool in_check, int32_t label, int result, const SkipRules& rules,
                TrainingSet* set, LoadStats* stats) {
  // The first rule that applies takes the position: one in check with a mate label counts under
  // in_check alone. With mate_label 30000, a label of -30000 is dropped and 29999 is kept.
  if (rules.skip_checks && in_check) { ++stats->in_check; return; }
  if (std::abs(label) >= rules.mate_label) { ++stats->mate; return; }
  ++stats->kept;
  if (!rules.quiet_leaf) {
    set->add(p, side, static_cast<float>(label), result);
    return;
  }
  const QuietLeaf leaf = quiet_leaf(p, side);
  if (leaf.plies > 0) ++stats->moved_to_leaf;
  // The leaf may have the other side to move, but the label and result go in unchanged because
  // both are from BLACK's view.
  set->add(leaf.position, leaf.side, static_cast<float>(label), result);
}

bool load_training_data(const char* path, const SkipRules& rules, int holdout_every,
                        TrainingSet* train, TrainingSet* held_out, LoadStats* stats,
                        std::string* error) {
  std::string reason;
  LabelledGame game;
  return for_each_data_line(path, error, [&](const std::string& line, int64_t line_number) {
    if (!parse_labelled_game(line, &game, &reason)) {
      report_bad_line(path, line_number, reason, "line", stats);
      return;
    }
    // The game number is read before the increment, and lines that fail to parse don't advance it.
    // With holdout_every 2, games 0 and 2 are held out and game 1 trains.
    TrainingSet* set = holdout_every > 0 && stats->games % holdout_every == 0 ? held_out : train;
    ++stats->games;
    // The visitor runs as the replay proceeds, so positions before an illegal move are already in
    // the set and stay there. The game keeps its number as well.
    const bool replayed = replay_labelled_game(game, &reason, [&](const LabelledPosition& x) {
      ++stats->positions;
      if (x.ply < rules.min_ply) { ++stats->early; return; }
      add_sample(*x.position, x.side, x.in_check, x.label, game.result, rules, set, stats);
    });
    if (!replayed) report_bad_line(path, line_number, reason, "rest of the game", stats);
  });
}

bool load_training_positions(const char* path, const SkipRules& rules, int holdout_every,
                             bool use_results, TrainingSet* train, LoadStats* stats,
                             std::string* error) {
  std::string reason;
  LabelledPositionLine x;
  Position p;
  return for_each_data_line(path, error, [&](const std::string& line, int64_t line_number) {
    int side = BLACK;
    if (!parse_labelled_position(line, &x, &reason) || !parse_sfen(x.sfen, p, &side, &reason)) {
      report_bad_line(path, line_number, reason, "line", stats);
      return;
    }
    // The number comes from the line itself, so the split matches load_training_data only if the
    // lines carry that loader's game numbers and holdout_every is the same.
    if (holdout_every > 0 && x.game % holdout_every == 0) {
      ++stats->left_out;
      return;
    }
    ++stats->positions;
    add_sample(p, side, side_in_check(side, p), x.label, use_results ? x.result : NO_RESULT, rules, train, stats);
  });
}

bool add_packed_sample(const PackedPosition& record, const SkipRules& rules, int holdout_every, bool held_out,
                       bool use_results, TrainingSet* set, LoadStats* stats, std::string* error) {
  // The game index leads the record: the other part's records are passed over unread.
  const uint32_t game = static_cast<uint32_t>(read_le(record.bytes, 4));
  // The test for a positive holdout_every comes first and guards the modulo against zero. With 0
  // no game is held out, so a call with held_out true leaves out every record.
  const bool of_held_out_game = holdout_every > 0 && game % static_cast<uint32_t>(holdout_every) == 0;
  if (of_held_out_game != held_out) {
    ++stats->left_out;
    return true;
  }
  LabelledPositionRecord r;
  if (!unpack_position(record, &r, error)) return false;
  ++stats->positions;
  if (r.ply < rules.min_ply) {
    ++stats->early;
    return true;
  }
  // An unknown result stays NO_RESULT, distinct from a draw, which becomes 0.
  int result = NO_RESULT;
  if (use_results && r.result != GameResult::UNKNOWN)
    result = r.result == GameResult::BLACK_WIN ? 1 : r.result == GameResult::WHITE_WIN ? -1 : 0;
  add_sample(r.position, r.side, side_in_check(r.side, r.position), r.label, result, rules, set, stats);
  return true;
}
