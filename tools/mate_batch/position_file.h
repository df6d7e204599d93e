// Files of mate positions, one a line, read by the mate benchmark tools:
// "sfen ...", a bare SFEN or "startpos [moves ...]"; "#" starts a comment, and
// "# mate N" or "# nomate" after a position names its known result.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "position/position.h"

// One position line: its number in the file (from 1), the position text and the
// known result (plies of the mate, 0 for no mate, -1 when the line names none).
struct MatePositionLine {
  int number;
  std::string_view position;
  int known;
};

// The position lines of a file's `text`, skipping blank and comment-only lines;
// the views point into `text`.
std::vector<MatePositionLine> mate_position_lines(std::string_view text);

// The start position after `moves`, each a legal move in any form the rules allow;
// false with the offending move in `error`.
bool replay_moves(const std::vector<std::string_view>& moves, Position* p, int* side, std::string* error);

// Reads a position line's text into `p` and `side`; false with a reason in `error`.
bool read_position(std::string_view text, Position* p, int* side, std::string* error);
