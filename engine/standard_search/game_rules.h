// The game's rules beyond the moves: repetitions, perpetual check, the same board with
// more in hand, and the entering-king declaration.
#pragma once
#include <cstdint>

#include "position/position.h"
#include "standard_search/search_options.h"

// One position of a line as the repetition test needs it.
struct LineEntry {
  uint64_t board_key;
  int8_t hands[14];
  bool in_check;  // the side to move there is in check
};

enum class Repetition : int8_t {
  NONE,
  DRAW,       // the same position again
  WIN,        // the opponent checked with every move since: perpetual check, the checker loses
  LOSS,       // the side to move checked with every move since
  SUPERIOR,   // the same board with more in hand for the side to move
  INFERIOR,   // the same board with less in hand
};

// How line[at] (side `side` to move) repeats an earlier position of the same side to
// move among line[at - 4], line[at - 6], ... down to line[max(0, at - reach)]; the
// nearest repeat decides. line[at - 1], line[at - 2], ... must be the positions that led
// to it, one ply apart.
Repetition find_repetition(const LineEntry* line, int at, int side, int reach);

// The points of the declaration for `side` in `p`: pieces in the enemy camp (the king
// left out) and in hand, 5 for a bishop or rook (promoted or not), 1 for the others;
// -1 when the king is outside the enemy camp or fewer than 10 pieces are there.
int declaration_points(int side, const Position& p);

// True when `side`, to move in `p` and not in check, wins by declaring under `rule`.
bool can_declare(int side, const Position& p, bool in_check, EnteringKingRule rule);
