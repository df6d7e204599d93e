/*
 * Turns recorded games into many test positions and turns move lists into comparable numbers. Each
 * chosen data row is replayed from the start position, then every move generated there is played
 * on a copy, with the side to move flipped for the child. A data file that cannot be opened gives
 * an empty vector, not a failure.
 */
#include "tests/support/mate_fixture.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "movegen/legal.h"
#include "movegen/perft.h"
#include "position/make_move.h"
#include "tests/support/test_keys.h"
#include "tests/support/test_positions.h"

std::vector<SidePosition> varied_positions(int stride) {
  use_default_test_keys();
  std::ifstream in(std::string(MURAVO_SOURCE_DIR) + "/tests/data/perft.txt");
  std::vector<SidePosition> out;
  std::string line;
  for (int row = 0; std::getline(in, line);) {
    // Blank and comment lines are skipped before row++ is reached, so only data rows count: stride
    // 3 takes rows 0, 3, 6. The stride must not be 0.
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
  // Drops have a negative from, which the +16 lifts above zero; their promote byte is ignored.
  // From 60 to 51 with promotion gives 76 * 4096 + 102 + 1 = 311399.
  for (int i = 0; i < n; ++i)
    ids.push_back((list[i].from + 16) * 4096 + list[i].to * 2 + (list[i].from >= 0 ? list[i].promote : 0));
  std::sort(ids.begin(), ids.end());
  return ids;
}
