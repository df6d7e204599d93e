// Legal moves: the generators' records that do not leave the mover's king attacked.
#pragma once
#include "position/position.h"

// True when, after the pseudo-legal move `m` of `side`, side's king is not attacked.
// `in_check` must tell whether side is in check now (it enables the shortcuts: without
// check a drop is always safe and a non-king move only matters when it leaves the king's
// lines). The board is changed during the call and restored.
bool leaves_king_safe(int side, Position& p, const Move& m, bool in_check);

// The legal moves of `side`, in generation order: from generate_evasions when side is in
// check, else from generate_moves (a mating pawn drop counts like any other move).
// Writes at most MAX_MOVES records (the known maximum of legal moves is 593).
int generate_legal_moves(int side, const Position& p, Move* list);

// True when `m` (same_move) is among generate_legal_moves(side, p).
bool is_legal_move(int side, const Position& p, const Move& m);
