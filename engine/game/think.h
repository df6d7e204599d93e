// The think step: the engine's answer to "go".
#pragma once
#include <cstdint>

#include "game/go_request.h"
#include "game/think_answer.h"

// Chooses the move for the side to move in the root position (game_ply % 2):
// 7g7f at ply 0, a book move up to BOOK_PLY_LIMIT (45), otherwise a search within
// the budget of the settings. A searched move is played on the root position
// (game_ply + 1) and asks for pondering on the opponent's reply. Returns the
// move's USI text or "resign" (both in move_text).
const char* think();

// The standard USI mode's think step for `go`: the fixed first move and the book
// as think() has them (not for "go infinite"), else a search within the limits
// of `go` (see go_control.h), whose clock runs from go.start_tick. The root
// position is left as it is and no pondering of its own follows. A search cut
// before its first root move answers the first legal move; "resign" only
// without a legal move.
ThinkAnswer think_standard(const GoRequest& go);

// Starts the pondering the last think step asked for, if any. Called once its
// answer has been printed: the pondering search prints lines of its own (which
// must not come before "bestmove" nor split it) and rewrites move_text.
void start_requested_pondering();

// The time budget of a searched move from the settings and the time used so far.
struct SearchBudget {
  int32_t time_limit_ms;
  int32_t depth;  // plies
};
SearchBudget search_budget(int32_t used_ms);

// The engine's clock in this game: the time its searched moves took, in ms.
extern int32_t time_used_ms;

// Standard mode: searched moves in a row of this game whose score stayed below
// -ResignValue (game/play_options.h).
extern int32_t resign_streak;
