// What the readers of game record files share: the games kept so far and the notes,
// each naming the line being read.
#pragma once
#include <string>
#include <vector>

#include "records/game_record.h"

class GameList {
 public:
  explicit GameList(std::vector<std::string>* notes) : notes_(notes) {}

  void set_line(int line_number) { line_number_ = line_number; }

  // Appends "line N: `text`" to the notes.
  void note(const std::string& text) const {
    notes_->push_back("line " + std::to_string(line_number_) + ": " + text);
  }

  // Keeps the game of `r` when it has a move: without a winner when it was cut, won by
  // the side that mated when no ending was read, else with the winner the ending set.
  void keep(GameReplay& r, bool ended, bool cut) {
    if (r.game.moves.empty()) return;
    if (cut)
      r.game.winner = NO_WINNER;
    else if (!ended && side_to_move_is_mated(r))
      r.game.winner = 1 - r.side;
    games.push_back(r.game);
  }

  std::vector<GameRecord> games;

 private:
  std::vector<std::string>* notes_;
  int line_number_ = 0;
};
