// csa-to-records OUT FILE ...: game files (CSA, KIF or USI lines) to the benchmark's records format.
#include <cstdio>
#include <string>
#include <vector>

#include "files/whole_file.h"
#include "movegen/geometry.h"
#include "records/game_record.h"
#include "records/records.h"
#include "tools/cli/commands.h"
#include "tools/cli/game_files.h"

int tool_csa_to_records(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: csa-to-records OUT FILE ...\n");
    return 2;
  }
  init_geometry();
  use_keys(nullptr);
  // 1. Every game of every file, each cut before its first illegal move.
  std::vector<GameRecord> games;
  for (int i = 2; i < argc; ++i)
    if (!read_game_file(argv[i], &games)) return 1;
  if (!any_games(games, argv[1])) return 1;
  // 2. Two lines per game: the move count and the result (1 BLACK won, -1 WHITE won,
  //    0 otherwise), then the moves as six-character tokens.
  std::string out;
  long moves = 0;
  for (const GameRecord& g : games) {
    std::string line;
    for (const Move& m : g.moves) line += record_token(m);
    out += std::to_string(g.moves.size()) + " " + std::to_string(game_result(g)) + "\n" + line + "\n";
    moves += static_cast<long>(g.moves.size());
  }
  std::string error;
  if (!write_whole_file(argv[1], out, &error)) {
    std::fprintf(stderr, "csa-to-records: %s\n", error.c_str());
    return 1;
  }
  std::fprintf(stderr, "%zu games, %ld moves written to %s\n", games.size(), moves, argv[1]);
  return 0;
}
