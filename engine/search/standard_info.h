// "info" lines of the standard USI mode: standard fields only, moves in USI text.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "position/move.h"
#include "search/search_thread.h"

// "cp N" (N in hundredths of a pawn) or "mate N" (plies, signed, from the side
// to move's view) for a search score of the root side, whose best line holds
// `line_moves` moves. Scores that only a won or lost king produces are mates.
std::string standard_score_text(int32_t score, int line_moves);

// A search score of the root side in hundredths of a pawn, as "score cp" has it;
// a mate or a lost king counts as +-MATE_CP.
constexpr int32_t MATE_CP = 1000000;
int32_t standard_score_cp(int32_t score);

// Permille of the transposition table's slots written at the current game ply,
// from a sample of its first slots.
int32_t tt_hashfull();

// Prints one line "info depth D seldepth S time T nodes N nps X score ...
// hashfull H pv MOVES" for the search running on t (time from search_control.start_tick).
// The pv part is left out when `line` starts with no move.
void print_standard_info(const SearchThread& t, int32_t depth, int32_t score, const Move* line);
