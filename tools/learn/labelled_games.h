// Lines of labelled games: RESULT<TAB>MOVES<TAB>SCORES, one finished game per
// line (result 1 / -1 / 0 for a BLACK win / WHITE win / draw; USI moves from
// the start position; one label per position, moves + 1 of them, in
// centipawns from BLACK's point of view, +-30000 for a found mate).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "position/position.h"
#include "position/start_position.h"

struct LabelledGame {
  int result = 0;
  std::vector<std::string_view> moves;  // views into the parsed line
  std::vector<int32_t> labels;
};

// Parses one line; false with a reason in `error` when it is malformed.
bool parse_labelled_game(std::string_view line, LabelledGame* game, std::string* error);

// The result and moves of a line RESULT<TAB>MOVES (games without labels; what
// follows a further tab is ignored), leaving game->labels alone; false with a
// reason in `error` when it is malformed.
bool parse_game_moves(std::string_view line, LabelledGame* game, std::string* error);

struct LabelledPosition {
  const Position* position;
  int side;       // side to move
  int ply;        // moves played before it
  int32_t label;  // centipawns, BLACK's view
  bool in_check;  // side to move is in check
};

// Replays the game from the start position with the engine's own move
// rules, calling visit(const LabelledPosition&) for every position, the start
// included. False with a reason in `error` at the first illegal move.
template <class Visit>
bool replay_labelled_game(const LabelledGame& game, std::string* error, Visit&& visit);

// The replay step shared by the template: plays `word` for `side`; false when
// it is not a legal move.
bool play_labelled_move(std::string_view word, int side, Position& p);
bool side_in_check(int side, const Position& p);

template <class Visit>
bool replay_labelled_game(const LabelledGame& game, std::string* error, Visit&& visit) {
  Position p;
  set_start_position(p);
  int side = BLACK;
  for (size_t ply = 0;; ++ply) {
    visit(LabelledPosition{&p, side, static_cast<int>(ply), game.labels[ply], side_in_check(side, p)});
    if (ply == game.moves.size()) return true;
    if (!play_labelled_move(game.moves[ply], side, p)) {
      *error = "illegal move '" + std::string(game.moves[ply]) + "' at ply " + std::to_string(ply + 1);
      return false;
    }
    side = 1 - side;
  }
}
