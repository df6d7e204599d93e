// referee [--keys FILE]
// A legality judge that stays running, for match scripts: reads one request a line,
// "[sfen BOARD SIDE HANDS PLY [moves]] MOVE ...", replays the moves from the start position
// (or the SFEN) and answers "legal N", N being the number of legal replies in every form the
// rules allow (0: the side to move is mated), or "illegal I" when move I (from 1) is not
// legal, or "error TEXT" for a request it cannot read. Ends at the end of its input.
#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "movegen/geometry.h"
#include "movegen/perft.h"
#include "position/make_move.h"
#include "position/move_text.h"
#include "position/sfen.h"
#include "position/start_position.h"
#include "tools/cli/commands.h"
#include "tools/cli/game_files.h"

namespace {
std::string judge(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  Position p;
  int side = BLACK;
  size_t first = 0;
  if (!words.empty() && words[0] == "sfen") {
    if (words.size() < 5) return "error the SFEN needs four fields";
    std::string error;
    if (!parse_sfen(words[1] + " " + words[2] + " " + words[3] + " " + words[4], p, &side, &error))
      return "error bad SFEN: " + error;
    first = words.size() > 5 && words[5] == "moves" ? 6 : 5;
  } else {
    set_start_position(p);
    first = !words.empty() && words[0] == "moves" ? 1 : 0;
  }
  static Move legal[2 * MAX_MOVES];
  for (size_t i = first; i < words.size(); ++i) {
    Move m;
    bool ok = decode_usi_move(words[i], side, p, &m);
    if (ok) {
      const int n = perft_moves(side, p, legal, PerftMoves::ALL_FORMS);
      ok = false;
      for (int j = 0; j < n && !ok; ++j) ok = same_move(legal[j], m);
    }
    if (!ok) return "illegal " + std::to_string(i - first + 1);
    make_move(side, p, m);
    side = 1 - side;
  }
  return "legal " + std::to_string(perft_moves(side, p, legal, PerftMoves::ALL_FORMS));
}
}  // namespace

int tool_referee(int argc, char** argv) {
  const char* keys = nullptr;
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "--keys" && i + 1 < argc) {
      keys = argv[++i];
    } else {
      std::fprintf(stderr, "usage: muravo-tools referee [--keys FILE]\n");
      return 2;
    }
  }
  init_geometry();
  if (!use_keys(keys)) return 2;
  std::string line;
  while (std::getline(std::cin, line)) {
    std::printf("%s\n", judge(line).c_str());
    std::fflush(stdout);
  }
  return 0;
}
