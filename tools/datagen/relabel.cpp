/*
 * Replays each labelled game from the start position, labels every position again and adds up how
 * far the new labels are from the stored ones. A line that does not parse, a libosl exception or a
 * rejected move ends that game and is counted, and the run goes on with the next line.
 */
#include "tools/datagen/relabel.h"

#include <cstdlib>
#include <exception>

#include "tools/datagen/labeller.h"
#include "tools/datagen/osl_game.h"
#include "tools/learn/labelled_games.h"

RelabelStats relabel_games(std::istream& in, int64_t max_games, Labeller& labeller,
                           const std::function<void(const RelabelStats&)>& progress) {
  RelabelStats stats;
  std::string line;
  LabelledGame game;
  while ((max_games < 0 || stats.games < max_games) && std::getline(in, line)) {
    std::string error;
    if (!parse_labelled_game(line, &game, &error)) {
      // The old count is tested before it grows, so only the first reason is kept.
      if (stats.skipped++ == 0) stats.first_error = error;
      continue;
    }
    osl::NumEffectState state((osl::SimpleState(osl::HIRATE)));
    labeller.new_game();
    // Labels are compared before each move and once after the last, so a game of 3 moves needs 4
    // labels.
    for (size_t ply = 0;; ++ply) {
      int label = 0;
      // libosl reports its faults only by throwing; such a game counts as skipped.
      try {
        label = labeller.label(state);
      } catch (const std::exception& e) {
        if (stats.skipped++ == 0) stats.first_error = std::string("libosl failed: ") + e.what();
        break;
      }
      const int diff = std::abs(label - game.labels[ply]);
      ++stats.positions;
      stats.identical += diff == 0;
      stats.sum_abs_diff += diff;
      if (diff > stats.max_abs_diff) stats.max_abs_diff = diff;
      if (ply == game.moves.size()) break;
      if (!play_osl_move(game.moves[ply], state)) {
        if (stats.skipped == 0)
          stats.first_error = "libosl rejects move " + std::to_string(ply + 1) + " '" +
                              std::string(game.moves[ply]) + "'";
        ++stats.skipped;
        break;
      }
    }
    // A game broken off midway counts both here and as skipped, and keeps the positions compared
    // so far. Lines that do not parse never get here, so they do not use up max_games.
    ++stats.games;
    progress(stats);
  }
  return stats;
}
