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

// True when list[i], a promoting move of `side` in `p`, is one the generators emit without
// its non-promoting form although the rules of shogi allow that form: a pawn or lance
// stopping short of the last rank, a bishop or rook anywhere (list[i - 1] holds the
// non-promoting form when the generators emit both).
bool has_unpromoted_form(int side, const Position& p, const Move* list, int i);

// True when `m` is legal by the rules of shogi: is_legal_move, or the non-promoting form
// of a legal move for which has_unpromoted_form holds. For moves from outside the engine.
bool is_legal_by_rules(int side, const Position& p, const Move& m);
