// A recorded game from the start position, replayed move by move with a legality test.
#pragma once
#include <vector>

#include "position/move.h"
#include "position/position.h"

constexpr int NO_WINNER = -1;  // draw, unfinished game or unknown result

struct GameRecord {
  std::vector<Move> moves;  // legal in turn from the start position; piece set on board moves
  int winner = NO_WINNER;   // BLACK, WHITE or NO_WINNER
};

// The result as record lines write it: 1 BLACK won, -1 WHITE won, 0 otherwise.
inline int game_result(const GameRecord& g) { return g.winner == BLACK ? 1 : g.winner == WHITE ? -1 : 0; }

// A game being read: the position after its moves so far and the side to move there.
struct GameReplay {
  Position position;
  int side = BLACK;
  GameRecord game;
};

// Resets `r` to the start position with no moves and no result. Needs the key table.
void start_replay(GameReplay* r);

// True when `m` is a legal move of `side` in `p` by the rules, including the non-promoting
// moves of pawns, bishops and rooks that the generators leave out (a mating pawn drop counts
// as legal, as for the generators). `m` is taken as records hold it: a board move of an
// already promoted piece may carry promote 1.
bool is_legal_record_move(int side, const Position& p, const Move& m);

// Plays `m` for the side to move when it is legal there, appending it to the game with
// its piece set and its promote flag cleared for an already promoted piece. Returns false
// and changes nothing when it is not legal. Needs init_geometry and the key table.
bool replay_move(GameReplay* r, const Move& m);

// True when the side to move in `r` has no legal move (it is mated).
bool side_to_move_is_mated(const GameReplay& r);
