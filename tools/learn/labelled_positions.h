// Lines of labelled positions: GAME<TAB>RESULT<TAB>SFEN<TAB>LABEL, one position
// per line, as the data generator writes them: the 0-based number of the game
// the position was reached from, that game's result (1 / -1 / 0 for BLACK),
// the position and its label (centipawns, BLACK's view).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

struct LabelledPositionLine {
  int64_t game = 0;
  int result = 0;
  std::string_view sfen;  // view into the parsed line
  int32_t label = 0;
};

// Parses one line; false with a reason in `error` when it is malformed.
bool parse_labelled_position(std::string_view line, LabelledPositionLine* out, std::string* error);
