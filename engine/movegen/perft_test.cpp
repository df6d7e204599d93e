/*
 * These tests compare perft with fixed node counts, with a data file of positions and counts, and
 * run the consistency walk over the same kinds of position. Fixture positions are reached by
 * replaying moves from the start position, so replay depends on decoding and legality as well as
 * on make_move. When a fixture count is wrong, the test divides it by root move and, if a
 * reference engine can be run, names the first root move that differs. The test keys are set
 * before a position is built.
 */
#include "movegen/perft.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "movegen/legal.h"
#include "movegen/perft_check.h"
#include "position/make_move.h"
#include "position/move_text.h"
#include "position/sfen.h"
#include "tests/support/movegen_fixture.h"
#include "tests/support/test_keys.h"
#include "tests/support/test_positions.h"

namespace {
const char* const START_SFEN = "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1";
// WHITE is to move here, so the side must be taken from the SFEN and not assumed.
const char* const MATSURI_SFEN =
    "l6nl/5+P1gk/2np1S3/p1p4Pp/3P2Sp1/1PPb2P1P/P5GS1/R8/LN4bKL w GR5pnsg 1";

// `side` is filled in by the parser, which makes the helper usable for positions with either side
// to move.
uint64_t perft_of(const char* sfen, int depth, PerftMoves which) {
  use_default_test_keys();
  int side = BLACK;
  Position p = position_from_sfen(sfen, &side);
  return perft(side, p, depth, which);
}

// The generators' own counts: pawns, bishops and rooks always promote, lances on the
// last two ranks. ALL_FORMS adds the other legal forms and gives other engines' counts.
TEST(PerftTest, StartPosition) {
  const uint64_t generated[] = {30, 900, 25440, 718565};
  // The two counts part at depth 3, by 30. After 7g7f, 28 of WHITE's replies let the bishop take
  // the pawn on 3c, one added form each; 3c3d opens both 3c and 2b, for two; 4c4d blocks the
  // diagonal before the zone, for none.
  const uint64_t all_forms[] = {30, 900, 25470, 719731};
  for (int depth = 1; depth <= 4; ++depth) {
    EXPECT_EQ(perft_of(START_SFEN, depth, PerftMoves::GENERATED), generated[depth - 1]) << depth;
    EXPECT_EQ(perft_of(START_SFEN, depth, PerftMoves::ALL_FORMS), all_forms[depth - 1]) << depth;
  }
}

TEST(PerftTest, MatsuriPosition) {
  // Nine more than the generated count below: nine root moves have a non-promoting form that the
  // generators omit.
  EXPECT_EQ(perft_of(MATSURI_SFEN, 1, PerftMoves::ALL_FORMS), 207u);
  EXPECT_EQ(perft_of(MATSURI_SFEN, 2, PerftMoves::ALL_FORMS), 28684u);
  EXPECT_EQ(perft_of(MATSURI_SFEN, 1, PerftMoves::GENERATED), 198u);
  EXPECT_EQ(perft_of(MATSURI_SFEN, 2, PerftMoves::GENERATED), 27185u);
}

TEST(PerftSlowTest, MatsuriDepth3) {
  EXPECT_EQ(perft_of(MATSURI_SFEN, 3, PerftMoves::ALL_FORMS), 4809015u);
  EXPECT_EQ(perft_of(MATSURI_SFEN, 3, PerftMoves::GENERATED), 4280496u);
}

TEST(PerftTest, DivideSumsToPerftAndListsAddedFormsFirst) {
  use_default_test_keys();
  Position p =
      position_from_sfen("lnsgkgsnl/1r5b1/pppppp1pp/6p2/9/2P6/PP1PPPPPP/1B5R1/LNSGKGSNL b - 1");
  Move moves[2 * MAX_MOVES];
  uint64_t counts[2 * MAX_MOVES];
  const int n = perft_divide(BLACK, p, 2, moves, counts, PerftMoves::ALL_FORMS);
  uint64_t sum = 0;
  std::string bishop;
  for (int i = 0; i < n; ++i) {
    sum += counts[i];
    // Both forms share origin and target, so the collected text shows that each is listed once and
    // that the added one comes first.
    if (moves[i].from == square_of("8h") && moves[i].to == square_of("2b"))
      bishop += std::string(move_to_usi(moves[i])) + " ";
  }
  EXPECT_EQ(sum, perft(BLACK, p, 2, PerftMoves::ALL_FORMS));
  EXPECT_EQ(bishop, "8h2b 8h2b+ ");
}

// One line of tests/data/perft.txt: counts at depths 1..3 (-1 where not counted), moves.
struct FixtureLine {
  // Indexed by depth - 1; an entry means something only where `counted` is true.
  uint64_t counts[3];
  bool counted[3];
  std::vector<std::string> moves;
  // The moves as written in the file, kept for messages and for the reference engine's command.
  std::string text;
};

std::vector<FixtureLine> read_fixtures() {
  std::ifstream in(std::string(MURAVO_SOURCE_DIR) + "/tests/data/perft.txt");
  EXPECT_TRUE(in.good()) << "cannot read tests/data/perft.txt";
  std::vector<FixtureLine> lines;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    // Counts stand before the tab and moves after it. Without a tab the whole line is counts and
    // the move list is empty, which means the start position itself.
    const size_t tab = line.find('\t');
    FixtureLine f;
    std::istringstream counts(line.substr(0, tab));
    for (int d = 0; d < 3; ++d) {
      std::string word;
      counts >> word;
      // A dash marks a depth without a count: "30 900 -" gives counts 30, 900, 0 and flags true,
      // true, false, so the 0 is not taken for an expected value.
      f.counted[d] = word != "-";
      f.counts[d] = f.counted[d] ? std::strtoull(word.c_str(), nullptr, 10) : 0;
    }
    f.text = tab == std::string::npos ? "" : line.substr(tab + 1);
    std::istringstream moves(f.text);
    for (std::string word; moves >> word;) f.moves.push_back(word);
    lines.push_back(f);
  }
  return lines;
}

// Plays the fixture's moves from the start position (any form the rules allow).
bool replay(const FixtureLine& f, Position& p, int& side) {
  use_default_test_keys();
  p = position_from_sfen(START_SFEN, &side);
  for (const std::string& word : f.moves) {
    Move m;
    // The wider rule test is needed because a recorded game may contain non-promoting moves that
    // is_legal_move refuses.
    const bool found = decode_usi_move(word, side, p, &m) && is_legal_by_rules(side, p, m);
    EXPECT_TRUE(found) << word << " is not legal in " << to_sfen(p, side);
    // The position then stands in the middle of the game, so callers must skip the line.
    if (!found) return false;
    make_move(side, p, m);
    side = 1 - side;
  }
  return true;
}

// Per-root-move counts of Fairy-Stockfish, when it is installed (empty otherwise).
std::map<std::string, uint64_t> reference_divide(const std::string& moves, int depth) {
  std::map<std::string, uint64_t> counts;
  // The engine is driven through its text protocol in one shell pipeline. The second path is tried
  // when the first command fails, and error output is dropped, so a machine without the engine
  // simply yields no lines.
  const std::string command = "printf 'usi\\nposition startpos moves " + moves + "\\ngo perft " +
                              std::to_string(depth) +
                              "\\nquit\\n' | (fairy-stockfish || /usr/games/fairy-stockfish) "
                              "2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return counts;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, pipe)) {
    char move[16];
    unsigned long long n = 0;
    // Accepts lines such as "7g7f: 30". A line whose first word is followed by a space, such as
    // "info depth 1", stops at the missing colon and is skipped. The width of 15 leaves room for
    // the terminator in `move`.
    if (std::sscanf(buffer, "%15[^: ]: %llu", move, &n) == 2) counts[move] = n;
  }
  pclose(pipe);
  return counts;
}

// The first root move whose count differs from the reference (or our whole divide).
std::string first_difference(int side, Position& p, int depth, const std::string& moves) {
  // Sized for ALL_FORMS, where each root move may bring one added form.
  Move root[2 * MAX_MOVES];
  uint64_t counts[2 * MAX_MOVES];
  const int n = perft_divide(side, p, depth, root, counts, PerftMoves::ALL_FORMS);
  const std::map<std::string, uint64_t> reference = reference_divide(moves, depth);
  std::string ours;
  for (int i = 0; i < n; ++i) {
    const std::string text = move_to_usi(root[i]);
    ours += text + ": " + std::to_string(counts[i]) + "\n";
    // Without a reference the loop only collects our own counts, which are returned at the end for
    // comparison by hand.
    if (reference.empty()) continue;
    auto it = reference.find(text);
    if (it == reference.end()) return "root move " + text + " is not in the reference";
    if (it->second != counts[i])
      return "root move " + text + ": " + std::to_string(counts[i]) + ", reference " +
             std::to_string(it->second);
  }
  // By now each of our moves has been found with an equal count, so a surplus in the reference can
  // only be moves we do not list.
  if (reference.size() > static_cast<size_t>(n)) return "a reference root move is missing here";
  if (!reference.empty()) return "every root count equals the reference engine's";
  return "our divide (no reference engine):\n" + ours;
}

TEST(PerftFixturesSlowTest, EveryListedCountMatchesTheIndependentEngine) {
  const std::vector<FixtureLine> lines = read_fixtures();
  // Guards against a test that passes because the file was missing or cut short.
  EXPECT_GT(lines.size(), 300u);
  for (const FixtureLine& f : lines) {
    Position p;
    int side = BLACK;
    if (!replay(f, p, side)) continue;
    for (int depth = 1; depth <= 3; ++depth) {
      if (!f.counted[depth - 1]) continue;
      const uint64_t got = perft(side, p, depth, PerftMoves::ALL_FORMS);
      if (got == f.counts[depth - 1]) continue;
      ADD_FAILURE() << "perft " << depth << ": " << got << ", expected " << f.counts[depth - 1]
                    << "\nSFEN " << to_sfen(p, side) << "\nmoves " << f.text << "\n"
                    << first_difference(side, p, depth, f.text);
      // The shallowest wrong depth gives the smallest divide to study, so deeper ones are not
      // tried for this line.
      break;
    }
  }
}

// Puts the SFEN beside the walk's own message, since that message gives only the moves played from
// this position.
void expect_walk_passes(const char* what, int side, const Position& p, int depth,
                        PerftMoves which) {
  uint64_t nodes = 0;
  std::string failure;
  EXPECT_TRUE(check_generators(side, p, depth, &nodes, &failure, which))
      << what << " (" << to_sfen(p, side) << "): " << failure;
}

TEST(PerftCheckTest, StartAndMatsuriPositions) {
  use_default_test_keys();
  int side = BLACK;
  Position start = position_from_sfen(START_SFEN, &side);
  expect_walk_passes("start", side, start, 3, PerftMoves::GENERATED);
  Position matsuri = position_from_sfen(MATSURI_SFEN, &side);
  expect_walk_passes("matsuri", side, matsuri, 2, PerftMoves::ALL_FORMS);
}

TEST(PerftCheckTest, ReportsTheFirstFailureWithItsPath) {
  use_default_test_keys();
  int side = BLACK;
  Position p = position_from_sfen(START_SFEN, &side);
  // The root passes because check_node never recomputes material; the error surfaces in check_move
  // after the first generated move, 9g9f.
  p.material += 1;  // every position after a move now disagrees with a recomputation
  uint64_t nodes = 0;
  std::string failure;
  EXPECT_FALSE(check_generators(side, p, 2, &nodes, &failure));
  // rfind with position 0 can match only at the start, so this tests the prefix and leaves the
  // rest of the message free.
  EXPECT_EQ(failure.rfind("9g9f : keys, material or king squares after 9g9f", 0), 0u) << failure;
}

TEST(PerftCheckTest, CountsEqualPerft) {
  use_default_test_keys();
  int side = BLACK;
  Position p = position_from_sfen(MATSURI_SFEN, &side);
  uint64_t nodes = 0;
  std::string failure;
  ASSERT_TRUE(check_generators(side, p, 2, &nodes, &failure, PerftMoves::GENERATED)) << failure;
  // The same number as the GENERATED count at depth 2 in MatsuriPosition, which ties the walk's
  // counting to perft's.
  EXPECT_EQ(nodes, 27185u);
}

TEST(PerftCheckSlowTest, FixturePositions) {
  const std::vector<FixtureLine> lines = read_fixtures();
  // Takes every fourth line, since the walk does far more work per node than perft.
  for (size_t i = 0; i < lines.size(); i += 4) {
    Position p;
    int side = BLACK;
    if (!replay(lines[i], p, side)) continue;
    expect_walk_passes(lines[i].text.c_str(), side, p, 2, PerftMoves::ALL_FORMS);
  }
}
}  // namespace
