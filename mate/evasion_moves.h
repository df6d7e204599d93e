// The defender's moves for the mate solver: every legal answer to a check.
#pragma once
#include "position/position.h"

// Room a caller gives the solver's generators (checks and evasions, every form).
constexpr int MATE_MOVES_CAPACITY = 1024;

// Legal answers of `side`, which is in check, in every form the rules allow: the legal
// records of generate_evasions, a promoting move preceded by its non-promoting form where
// the general generators leave that form out. 0 when side is mated or not in check.
// `list` holds MATE_MOVES_CAPACITY records.
int generate_mate_evasions(int side, const Position& p, Move* list);

// True when `side`, in check, has a legal answer (stops at the first one).
bool has_legal_evasion(int side, const Position& p);
