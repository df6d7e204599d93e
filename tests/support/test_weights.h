// Evaluation weights and recorded games for the tests of the evaluation and the search.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "eval/feature_lists.h"
#include "position/position.h"

constexpr uint64_t TEST_WEIGHT_SEED = 20261216;

// Default keys plus random weights of TEST_WEIGHT_SEED (as make-fv --random
// writes them, without planted boxes). Filled once; refilled after a test
// changed the tables and called forget_test_weights().
void use_random_test_weights();
// Default keys and every weight zero (king-area keys too).
void use_zero_test_weights();
// Marks the tables as changed by the calling test.
void forget_test_weights();

// The generator's weight of features a and b, in either order, for king square
// k: worked out from the triangle layout here rather than with pair_index, so
// that tests check the tables' indexing.
int16_t random_test_pair_weight(int k, int a, int b, uint64_t seed = TEST_WEIGHT_SEED);

// evaluate_full's score and feature lists of `p`.
FeatureLists full_state(const Position& p);

// A position along a recorded game: the position after `ply` moves, the side
// to move in it and the move that led to it (from == MOVE_NONE at ply 0).
struct GamePosition {
  Position position;
  int side;
  int ply;
  Move last_move;
};

// The games of tests/data/perft.txt, as USI words.
std::vector<std::vector<std::string>> perft_games();
// Every position along `moves` from the start position, the start included.
// Pre: zobrist_keys set; every word decodes.
std::vector<GamePosition> replay_game(const std::vector<std::string>& moves);
