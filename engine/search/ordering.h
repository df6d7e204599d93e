// Move ordering: the scoring of a full-width node's moves and the selection
// shared by both searches (two best by one scan, the rest sorted only when
// the third move is needed). The tables it reads have their own headers.
#pragma once
#include <cstdint>

#include "position/move.h"
#include "search/counter_moves.h"
#include "search/history.h"
#include "search/killers.h"
#include "search/root_moves.h"
#include "search/search_thread.h"

// Scores t.plies[ply].moves[0..n-1] for `side` in t's position: sets
// tactical, see_value and order_score of each move, in list order. hm1, hm2
// are the hash moves and cm the counter move (from = MOVE_NONE when absent).
// Returns false as soon as a move captures a king (the rest stay unscored).
// Then moves the two best to slots 0 and 1 as select_two_best does. Quiet moves that
// cannot be among the two best may be left with a bound for their score until
// complete_scores.
bool score_moves(SearchThread& t, int side, int ply, int n, const Move& hm1, const Move& hm2,
                 const Move& cm);

// Finishes the scores that score_moves left waiting in list[0..n-1], part of the list
// it scored at `ply` (t's position must be the one they were scored in, and no
// other list scored at that ply since). Needed before anything past the two best moves
// is sorted or read.
void complete_scores(const SearchThread& t, int side, int ply, Move* list, int n);

// Learns from a beta cutoff by m, slot `index` of here.moves (here: the record of
// the node's ply, its position the one the moves were made from), scoring
// `score` in a node of `depth` (in_check: the node's side is in check;
// gives_check: m gives check; previous_index: history index of the previous
// move, 0 at the root). History when not in check; the counter move for a
// capture, killer or promotion that does not lose material; the killers for
// a quiet or losing move that neither checks nor promotes.
void record_cutoff(PlyRecord& here, int side, const Move& m, int index, int in_check,
                   int gives_check, int32_t depth, int32_t previous_index, int32_t score);

// Moves the highest order_score to slot 0 and the second highest to slot 1
// (ties keep the earlier move). With one move there is no second.
void select_two_best(Move* list, int n);

// Sorts list[0..n-1] by order_score, highest first. Stable, so that equal
// scores keep their list order and node counts repeat on every build. `scratch`
// holds at least n moves.
void sort_moves(Move* list, int n, Move* scratch);
