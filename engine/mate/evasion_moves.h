// The defender's moves for the mate solver: every legal answer to a check.
#pragma once
#include "movegen/square_set.h"
#include "position/position.h"

// Room a caller gives the solver's generators (checks and evasions, every form).
constexpr int MATE_MOVES_CAPACITY = 1024;

// Legal answers of `side`, which is in check, in every form the rules allow: the legal
// records of generate_evasions, a promoting move preceded by its non-promoting form where
// the general generators leave that form out. 0 when side is mated or not in check.
// `list` holds MATE_MOVES_CAPACITY records.
int generate_mate_evasions(int side, const Position& p, Move* list);

// The squares `side`'s king could step to now: empty or enemy-held, and attacked by no
// enemy piece with the king lifted (a slider's line through the king's square reaches the
// far side). Read before an enemy move, see keeps_free_square (king_escapes.h).
SquareSet king_free_squares(int side, const Position& p);

// True when `side`, in check, has a legal answer (stops at the first one).
bool has_legal_evasion(int side, const Position& p);
