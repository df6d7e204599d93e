// One self-play game of the engine at a small node budget, every position
// labelled by libosl: the raw material of the second-generation evaluation.
//
// A game depends only on the options and its index: the seed of its random
// choices is mixed from (seed, index), and the engine's search tables and the
// labeller's are emptied before its first move, so game 7 is the same whether
// it is played first, after games 0-6, or on another rank.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tools/learn/packed_position.h"

class Labeller;

struct SelfplayOptions {
  uint64_t seed = 0;
  int32_t nodes = 20000;        // node limit of each search
  int book_plies = 24;          // each game follows the book for 0..book_plies plies (uniform)
  int random_moves = 2;         // plies played by a random move that loses no material at once,
  int random_window = 24;       //   drawn among the first random_window plies
  int near_best_percent = 10;   // chance, per searched ply, to try a move other than the best
  int near_best_margin = 60;    // centipawns the other move may lose against the best, by its search
  int near_best_tries = 3;      // other moves searched per try at most
  int resign_cp = 2500;         // a side whose search says this far behind twice in a row resigns
  int max_plies = 320;          // a game this long is a draw
};

enum class GameEnd : uint8_t { MATE, RESIGN, MAX_PLIES, REPETITION, PERPETUAL_CHECK, NO_MOVE };

const char* game_end_name(GameEnd e);

struct GameSummary {
  int plies = 0;  // moves played
  GameResult result = GameResult::UNKNOWN;
  GameEnd end = GameEnd::MAX_PLIES;
  int64_t nodes = 0;         // searched by the engine
  int random_moves = 0;      // moves played at random (random plies and accepted near-best tries)
  int book_moves = 0;
};

// Sets the engine up for self-play once per process: geometry, the default keys
// (those the book was built with), the weight file `fv_path` with the param.h_
// beside it (zero weights when empty) and the book at `book_path` (none when
// empty). False with the reason when a file cannot be used.
bool prepare_selfplay_engine(const std::string& fv_path, const std::string& book_path, std::string* error);

// The seed of game `index`'s random choices.
uint64_t selfplay_game_seed(uint64_t seed, uint64_t index);

// Plays game `index` and appends one packed record per position it reached,
// from the start position to the last one, each with the game's result.
// Pre: prepare_selfplay_engine and Labeller::load_weights succeeded; the
// engine's search state is the process's own, so one game at a time.
// False with the reason when a position cannot be packed (a fault of ours).
bool play_selfplay_game(const SelfplayOptions& options, uint64_t index, Labeller& labeller,
                        std::vector<PackedPosition>* out, GameSummary* summary, std::string* error);

// How a repeated position ends a game, by the rules: the fourth occurrence of
// the same position with the same side to move ends it, lost for a side whose
// every move since the first of those occurrences gave check, drawn otherwise.
struct RepetitionVerdict {
  bool ends = false;
  bool perpetual = false;  // lost by `loser` for giving perpetual check
  int loser = -1;          // side, when perpetual
};

// keys[p] is the position key at ply p (side to move p % 2), the last one the
// position now; gave_check[p] tells whether the move played at ply p gave
// check (gave_check.size() == keys.size() - 1).
RepetitionVerdict judge_repetition(const std::vector<uint64_t>& keys, const std::vector<bool>& gave_check);
