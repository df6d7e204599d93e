// Perft: counting the sequences of legal moves, the generators' reference test.
#pragma once
#include <cstdint>

#include "position/position.h"

constexpr int MAX_PERFT_DEPTH = 16;

// Which moves a perft counts.
//  GENERATED: the generators' legal moves (evasions when in check, else every move; a
//    mating pawn drop counts). Pawns, bishops and rooks always promote when they can and
//    lances always promote on the last two ranks, as in the search.
//  ALL_FORMS: those moves plus the non-promoting forms that the rules of shogi allow and
//    the generators leave out (a pawn or lance stopping short of the last rank, a bishop
//    or rook anywhere): the counts of other engines.
enum class PerftMoves { GENERATED, ALL_FORMS };

// The legal moves perft counts at the root, in generation order (for ALL_FORMS a promoting
// move is preceded by its added non-promoting form); `list` has room for 2 x MAX_MOVES.
int perft_moves(int side, const Position& p, Move* list, PerftMoves which);

// The ALL_FORMS expansion of the `n` legal moves `legal` (generation order) of `side` in
// `p`: each promoting move preceded by the non-promoting form the generators leave out.
// `out` (not `legal`) has room for 2 x n; returns the number written.
int with_unpromoted_forms(int side, const Position& p, const Move* legal, int n, Move* out);

// Number of sequences of `depth` moves starting with `side` to move; depth 0 gives 1,
// depth is at most MAX_PERFT_DEPTH. `p` is left unchanged.
uint64_t perft(int side, Position& p, int depth, PerftMoves moves = PerftMoves::GENERATED);

// The root moves (perft_moves) into `moves` and the perft count of depth - 1 after each
// into `counts` (room for 2 x MAX_MOVES each); returns the number of root moves.
// depth is 1..MAX_PERFT_DEPTH.
int perft_divide(int side, Position& p, int depth, Move* moves, uint64_t* counts,
                 PerftMoves which = PerftMoves::GENERATED);
