// Move text in USI notation (for the GUI, both ways) and compact CSA notation (for logs).
#pragma once
#include <string_view>

#include "position/move.h"
#include "position/position.h"

// Shared result buffer of move_to_usi; also holds "resign" when a caller writes it.
extern char move_text[256];

// USI text of `m` ("7g7f", "2b8h+", "P*5e") in move_text, which the next call
// overwrites. `m` must not be MOVE_NONE.
const char* move_to_usi(const Move& m);

// Compact CSA text of `m` ("7776FU", "2288KA!", "0055FU", "NA" for MOVE_NONE),
// from a ring of 16 buffers: the last 16 results stay valid together. A board
// move must carry the moving piece's code in `piece`.
const char* move_to_csa(const Move& m);

// Decodes `word` into `out`: from/to/promote, and for a board move `piece` = the
// code on the origin square of `p`. Drop letters P L N S G B R in either case.
// Returns false, leaving `out` unchanged, when the word is not a move text
// (wrong length, bad file digit or rank letter, undroppable letter, trailing
// characters). Does not test legality: that is is_legal_move's job.
bool decode_usi_move(std::string_view word, int side, const Position& p, Move* out);
