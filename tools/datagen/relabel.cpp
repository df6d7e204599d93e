#include "tools/datagen/relabel.h"

#include <algorithm>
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
      if (stats.skipped++ == 0) stats.first_error = error;
      continue;
    }
    osl::NumEffectState state((osl::SimpleState(osl::HIRATE)));
    labeller.new_game();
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
    ++stats.games;
    progress(stats);
  }
  return stats;
}

namespace {
// RESULT<TAB>MOVES of a game line; false with a reason when malformed.
bool parse_game_moves(std::string_view line, std::string_view* result, std::vector<std::string_view>* moves,
                      std::string* error) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  const size_t t1 = line.find('\t');
  if (t1 == std::string_view::npos) {
    *error = "expected RESULT<TAB>MOVES";
    return false;
  }
  *result = line.substr(0, t1);
  if (*result != "1" && *result != "-1" && *result != "0") {
    *error = "result is not 1, -1 or 0";
    return false;
  }
  const size_t t2 = line.find('\t', t1 + 1);
  const std::string_view text = line.substr(t1 + 1, t2 == std::string_view::npos ? t2 : t2 - t1 - 1);
  moves->clear();
  for (size_t i = 0; i < text.size();) {
    const size_t j = std::min(text.find(' ', i), text.size());
    if (j > i) moves->push_back(text.substr(i, j - i));
    i = j + 1;
  }
  return true;
}
}  // namespace

RelabelStats label_games(std::istream& in, std::ostream& out, Labeller& labeller,
                         const std::function<void(const RelabelStats&)>& progress) {
  RelabelStats stats;
  std::string line, error;
  std::string_view result;
  std::vector<std::string_view> moves;
  std::vector<int> labels;
  while (std::getline(in, line)) {
    if (!parse_game_moves(line, &result, &moves, &error)) {
      if (stats.skipped++ == 0) stats.first_error = error;
      continue;
    }
    osl::NumEffectState state((osl::SimpleState(osl::HIRATE)));
    labeller.new_game();
    labels.clear();
    bool whole = true;
    for (size_t ply = 0; whole; ++ply) {
      try {
        labels.push_back(labeller.label(state));
      } catch (const std::exception& e) {
        error = std::string("libosl failed: ") + e.what();
        whole = false;
        break;
      }
      if (ply == moves.size()) break;
      if (!play_osl_move(moves[ply], state)) {
        error = "libosl rejects move " + std::to_string(ply + 1) + " '" + std::string(moves[ply]) + "'";
        whole = false;
      }
    }
    if (!whole) {
      if (stats.skipped++ == 0) stats.first_error = error;
      continue;
    }
    out << result << '\t';
    for (size_t i = 0; i < moves.size(); ++i) out << (i ? " " : "") << moves[i];
    out << '\t';
    for (size_t i = 0; i < labels.size(); ++i) out << (i ? " " : "") << labels[i];
    out << '\n';
    ++stats.games;
    stats.positions += static_cast<int64_t>(labels.size());
    progress(stats);
  }
  return stats;
}
