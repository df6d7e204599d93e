// Labelled-game lines as the trainer loads them: a line that parses has one
// label per position, and its replay (and the quiet leaf of each position)
// keeps the position check.
#include <string>

#include "fuzz/fuzz_support.h"
#include "tools/learn/labelled_games.h"
#include "tools/learn/quiet_leaf.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_init_tables();
  const std::string_view line(reinterpret_cast<const char*>(data), size);
  LabelledGame game;
  std::string error;
  if (!parse_labelled_game(line, &game, &error)) {
    fuzz_require(!error.empty(), "a refused line gave no reason");
    return 0;
  }
  fuzz_require(game.labels.size() == game.moves.size() + 1, "one label per position");
  fuzz_require(game.result >= -1 && game.result <= 1, "result");
  replay_labelled_game(game, &error, [](const LabelledPosition& x) {
    fuzz_check_position(*x.position, "a labelled move");
    const QuietLeaf leaf = quiet_leaf(*x.position, x.side);
    fuzz_check_position(leaf.position, "the quiet leaf search");
  });
  return 0;
}
