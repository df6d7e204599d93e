/*
 * Manages the global evaluation weights for tests and replays recorded games for the evaluation
 * and search. Filling the tables is skipped when the wanted contents are already there, so a test
 * that alters them must call forget_test_weights, or later tests run on its changes.
 */
#include "tests/support/test_weights.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "eval/evaluate.h"
#include "eval/load_evaluation.h"
#include "eval/random_weights.h"
#include "eval/weight_image.h"
#include "position/keys.h"
#include "position/make_move.h"
#include "position/move_text.h"
#include "position/start_position.h"
#include "tests/support/test_keys.h"

namespace {
enum class Filled { NONE, RANDOM, ZERO };
// Shared by all tests in the process; it records the last fill and does not inspect the tables.
Filled filled = Filled::NONE;
}  // namespace

void use_random_test_weights() {
  // Done before the early return, because the keys may have been replaced while the weights stayed
  // in place.
  use_default_test_keys();
  if (filled == Filled::RANDOM) return;
  fill_random_weights(TEST_WEIGHT_SEED);
  filled = Filled::RANDOM;
}

void use_zero_test_weights() {
  use_default_test_keys();
  if (filled == Filled::ZERO) return;
  install_zero_weights();
  filled = Filled::ZERO;
}

void forget_test_weights() { filled = Filled::NONE; }

int16_t random_test_pair_weight(int k, int a, int b, uint64_t seed) {
  // Ordering the pair makes the result symmetric. Features 3 and 5, either way round, give 5 * 6 /
  // 2 + 3 = 18.
  const int m = std::max(a, b), n = std::min(a, b);
  return random_pair_weight(seed, k, m * (m + 1) / 2 + n);
}

FeatureLists full_state(const Position& p) {
  FeatureLists s;
  s.score = evaluate_full(p, s.b, s.w, &s.count);
  return s;
}

std::vector<std::vector<std::string>> perft_games() {
  std::ifstream in(MURAVO_SOURCE_DIR "/tests/data/perft.txt");
  std::vector<std::vector<std::string>> games;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    // Takes the text after the last tab; with no tab, rfind gives npos, and adding 1 wraps to 0,
    // the whole line.
    std::istringstream words(line.substr(line.rfind('\t') + 1));
    std::vector<std::string> game;
    for (std::string w; words >> w;) game.push_back(w);
    games.push_back(game);
  }
  return games;
}

std::vector<GamePosition> replay_game(const std::vector<std::string>& moves) {
  std::vector<GamePosition> out;
  GamePosition g;
  set_start_position(g.position);
  g.side = BLACK;
  g.ply = 0;
  g.last_move = Move{};
  // The start goes in first, so out[i] is the position after i moves.
  out.push_back(g);
  for (const std::string& word : moves) {
    Move m;
    // Stops without a test failure, leaving fewer than moves.size() + 1 entries.
    if (!decode_usi_move(word, g.side, g.position, &m)) break;
    make_move(g.side, g.position, m);
    g.side = 1 - g.side;
    ++g.ply;
    g.last_move = m;
    out.push_back(g);
  }
  return out;
}
