// Recomputes the labels of labelled games, to check that the labeller makes
// the same values as the ones the data was made with; and labels games that
// have none yet (games of other engines, say), so that they can be packed.
#pragma once
#include <cstdint>
#include <functional>
#include <istream>
#include <ostream>
#include <string>

struct RelabelStats {
  int64_t games = 0;       // well-formed game lines read
  int64_t skipped = 0;     // malformed lines or moves libosl rejects
  int64_t positions = 0;
  int64_t identical = 0;
  int64_t sum_abs_diff = 0;
  int max_abs_diff = 0;
  std::string first_error;  // why the first skipped game was skipped
};

class Labeller;

// Relabels the games of `in`, at most `max_games` of them (< 0: all), each
// with a fresh hash table. `progress(stats)` is called after every game.
RelabelStats relabel_games(std::istream& in, int64_t max_games, Labeller& labeller,
                           const std::function<void(const RelabelStats&)>& progress);

// Labels every position of the games of `in`, lines of RESULT<TAB>USI MOVES
// (any further tab-separated fields are ignored, so labelled games are read too),
// each with a fresh hash table, and writes them to `out` as labelled games
// (RESULT<TAB>MOVES<TAB>LABELS). A line that is malformed, or whose moves libosl
// refuses, is skipped whole and counted. `progress(stats)` follows every game.
RelabelStats label_games(std::istream& in, std::ostream& out, Labeller& labeller,
                         const std::function<void(const RelabelStats&)>& progress);
