// games-to-usi OUT FILE ...: games of any record format as lines of USI moves.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "files/whole_file.h"
#include "movegen/geometry.h"
#include "position/move_text.h"
#include "records/game_record.h"
#include "tools/cli/commands.h"
#include "tools/cli/game_files.h"

int tool_games_to_usi(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: games-to-usi OUT|- FILE ...\n");
    return 2;
  }
  init_geometry();
  use_keys(nullptr);
  const bool to_stdout = std::strcmp(argv[1], "-") == 0;
  // 1. Every game of every file, each cut before its first illegal move.
  std::vector<GameRecord> games;
  for (int i = 2; i < argc; ++i)
    if (!read_game_file(argv[i], &games)) return 1;
  if (!any_games(games, to_stdout ? "the output" : argv[1])) return 1;
  // 2. One line a game, RESULT<TAB>MOVES, as the USI game reader and the match
  //    script's openings take it back.
  std::string out;
  for (const GameRecord& g : games) {
    out += std::to_string(game_result(g)) + "\t";
    for (size_t i = 0; i < g.moves.size(); ++i)
      out += std::string(i ? " " : "") + move_to_usi(g.moves[i]);
    out += "\n";
  }
  if (to_stdout) {
    std::fwrite(out.data(), 1, out.size(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
  }
  std::string error;
  if (!write_whole_file(argv[1], out, &error)) {
    std::fprintf(stderr, "games-to-usi: %s\n", error.c_str());
    return 1;
  }
  std::fprintf(stderr, "%zu games written to %s\n", games.size(), argv[1]);
  return 0;
}
