// For tests: labelled games as the packed records pack-positions makes of them.
#pragma once
#include <istream>
#include <string>
#include <vector>

#include "tools/learn/labelled_games.h"
#include "tools/learn/packed_position.h"

// The well-formed games of `in`, numbered in order, every position packed, game by game.
inline std::vector<PackedPosition> pack_labelled_games(std::istream& in) {
  std::vector<PackedPosition> records;
  std::string line, error;
  uint32_t game = 0;
  while (std::getline(in, line)) {
    LabelledGame g;
    if (!parse_labelled_game(line, &g, &error)) continue;
    replay_labelled_game(g, &error, [&](const LabelledPosition& x) {
      LabelledPositionRecord r;
      r.position = *x.position;
      r.side = x.side;
      r.label = static_cast<int16_t>(x.label);
      r.ply = static_cast<uint16_t>(x.ply);
      r.result = game_result_from_score(g.result);
      r.game = game;
      PackedPosition p;
      std::string why;
      if (pack_position(r, &p, &why)) records.push_back(p);
    });
    ++game;
  }
  return records;
}
