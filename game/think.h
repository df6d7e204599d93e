// The think step: the engine's answer to "go".
#pragma once
#include <cstdint>

// Chooses the move for the side to move in the root position (game_ply % 2):
// 7g7f at ply 0, a book move up to BOOK_PLY_LIMIT (45), otherwise a search within
// the budget of the settings. A searched move is played on the root position
// (game_ply + 1) and asks for pondering on the opponent's reply. Returns the
// move's USI text or "resign" (both in move_text).
const char* think();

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
