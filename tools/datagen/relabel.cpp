#include "tools/datagen/relabel.h"

#include <cstdlib>
#include <exception>
#include <vector>

#include "tools/datagen/labeller.h"
#include "tools/datagen/osl_game.h"
#include "tools/learn/labelled_games.h"

namespace {
// The teacher's label of every position of a game played from the start, from a
// cleared table. False with the reason at the first move libosl refuses, or when
// libosl fails (it reports its faults only by throwing); `labels` then holds the
// labels made before.
bool label_positions(const std::vector<std::string_view>& moves, Labeller& labeller, std::vector<int>* labels,
                     std::string* error) {
  osl::NumEffectState state((osl::SimpleState(osl::HIRATE)));
  labeller.new_game();
  labels->clear();
  for (size_t ply = 0;; ++ply) {
    try {
      labels->push_back(labeller.label(state));
    } catch (const std::exception& e) {
      *error = std::string("libosl failed: ") + e.what();
      return false;
    }
    if (ply == moves.size()) return true;
    if (!play_osl_move(moves[ply], state)) {
      *error = "libosl rejects move " + std::to_string(ply + 1) + " '" + std::string(moves[ply]) + "'";
      return false;
    }
  }
}

void count_skipped(RelabelStats& stats, const std::string& error) {
  if (stats.skipped++ == 0) stats.first_error = error;
}
}  // namespace

RelabelStats relabel_games(std::istream& in, int64_t max_games, Labeller& labeller,
                           const std::function<void(const RelabelStats&)>& progress) {
  RelabelStats stats;
  std::string line, error;
  LabelledGame game;
  std::vector<int> labels;
  while ((max_games < 0 || stats.games < max_games) && std::getline(in, line)) {
    if (!parse_labelled_game(line, &game, &error)) {
      count_skipped(stats, error);
      continue;
    }
    // A game cut short counts as a game and as skipped; its positions before the fault are compared.
    if (!label_positions(game.moves, labeller, &labels, &error)) count_skipped(stats, error);
    for (size_t ply = 0; ply < labels.size(); ++ply) {
      const int diff = std::abs(labels[ply] - game.labels[ply]);
      ++stats.positions;
      stats.identical += diff == 0;
      stats.sum_abs_diff += diff;
      if (diff > stats.max_abs_diff) stats.max_abs_diff = diff;
    }
    ++stats.games;
    progress(stats);
  }
  return stats;
}

RelabelStats label_games(std::istream& in, std::ostream& out, Labeller& labeller,
                         const std::function<void(const RelabelStats&)>& progress) {
  RelabelStats stats;
  std::string line, error;
  LabelledGame game;
  std::vector<int> labels;
  while (std::getline(in, line)) {
    if (!parse_game_moves(line, &game, &error) || !label_positions(game.moves, labeller, &labels, &error)) {
      count_skipped(stats, error);
      continue;
    }
    out << game.result << '\t';
    for (size_t i = 0; i < game.moves.size(); ++i) out << (i ? " " : "") << game.moves[i];
    out << '\t';
    for (size_t i = 0; i < labels.size(); ++i) out << (i ? " " : "") << labels[i];
    out << '\n';
    ++stats.games;
    stats.positions += static_cast<int64_t>(labels.size());
    progress(stats);
  }
  return stats;
}
