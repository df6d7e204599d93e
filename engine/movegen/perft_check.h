// The generators' consistency walk: a perft that checks invariants at every node.
#pragma once
#include <cstdint>
#include <string>

#include "movegen/perft.h"
#include "position/position.h"

// At every node of the sequences of `depth` legal moves from `p` (side to move `side`):
//  - keys, material and king squares after make_move equal a full recomputation, and
//    the position passes position_is_ok;
//  - gives_check agrees with an attack test on the position after the move;
//  - gives_check, static_exchange and generate_evasions leave the position unchanged;
//  - in check, the legal evasions are exactly the legal moves of generate_moves;
//  - the fast legality filter and generate_legal_moves agree with make_move followed by
//    an attack test, and generate_captures is generate_moves restricted to captures.
// With ALL_FORMS the walk also follows the non-promoting forms perft adds.
// Returns true and adds the perft count to *nodes; on the first failure returns false
// with *failure = "MOVE ...: what failed" (the moves from `p`).
bool check_generators(int side, const Position& p, int depth, uint64_t* nodes, std::string* failure,
                      PerftMoves which = PerftMoves::GENERATED);

// perft_divide with the same checks: the root moves into `moves`, the count after each
// into `counts` (room for 2 x MAX_MOVES each); returns the number of root moves, or -1
// with *failure set.
int perft_divide_checked(int side, const Position& p, int depth, Move* moves, uint64_t* counts,
                         std::string* failure, PerftMoves which = PerftMoves::GENERATED);
