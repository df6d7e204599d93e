#include "tests/support/mate_fixture.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "movegen/attacks.h"
#include "movegen/legal.h"
#include "movegen/perft.h"
#include "position/make_move.h"
#include "position/move_text.h"
#include "tests/support/test_keys.h"
#include "tests/support/test_positions.h"

std::vector<SidePosition> varied_positions(int stride) {
  use_default_test_keys();
  std::ifstream in(std::string(MURAVO_SOURCE_DIR) + "/tests/data/perft.txt");
  std::vector<SidePosition> out;
  std::string line;
  for (int row = 0; std::getline(in, line);) {
    if (line.empty() || line[0] == '#' || row++ % stride != 0) continue;
    std::istringstream words(line.substr(line.find('\t') + 1));
    std::vector<std::string> moves;
    for (std::string w; words >> w;) moves.push_back(w);
    int side = BLACK;
    const Position p = position_after_usi(moves, &side);
    out.push_back({p, side});
    Move legal[2 * MAX_MOVES];
    const int n = perft_moves(side, p, legal, PerftMoves::ALL_FORMS);
    for (int i = 0; i < n; ++i) {
      Position child = p;
      make_move(side, child, legal[i]);
      out.push_back({child, 1 - side});
    }
  }
  return out;
}

std::vector<int> move_identities(const Move* list, int n) {
  std::vector<int> ids;
  for (int i = 0; i < n; ++i)
    ids.push_back((list[i].from + 16) * 4096 + list[i].to * 2 + (list[i].from >= 0 ? list[i].promote : 0));
  std::sort(ids.begin(), ids.end());
  return ids;
}

std::string mate_line_fault(const Position& start, int side, const std::vector<Move>& line) {
  if (line.empty() || line.size() % 2 == 0) return "a mate line has an odd number of moves";
  Position p = start;
  int mover = side;
  for (size_t i = 0; i < line.size(); ++i) {
    const std::string text = move_to_usi(line[i]);
    if (!is_legal_by_rules(mover, p, line[i])) return "move " + std::to_string(i + 1) + " " + text + " is illegal";
    make_move(mover, p, line[i]);
    const bool check = find_attacker(1 - mover, p, p.king_square[1 - mover]) != -1;
    if (mover == side && !check) return "attacker move " + text + " gives no check";
    mover = 1 - mover;
  }
  Move answers[MAX_MOVES];
  if (generate_legal_moves(mover, p, answers) != 0) return "the defender still has a legal move at the end";
  if (line.back().from == -FU) return "the line ends in a pawn-drop mate";
  return "";
}
