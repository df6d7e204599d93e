// Reading a move written in USI notation ("7g7f", "2b8h+", "P*5e").
#pragma once
#include <string_view>

#include "position/move.h"
#include "position/position.h"

// Decodes `word` into `out`: from/to/promote, and for a board move `piece` = the
// code on the origin square of `p`. Drop letters P L N S G B R in either case.
// Returns false, leaving `out` unchanged, when the word is not a move text
// (wrong length, bad file digit or rank letter, undroppable letter, trailing
// characters). Does not test legality: that is is_legal_move's job.
bool decode_usi_move(std::string_view word, int side, const Position& p, Move* out);
