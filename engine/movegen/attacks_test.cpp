/*
 * Runs find_attacker and collect_attackers over one table of small boards, each with a defender, a
 * square and the attackers expected there. Where a case has attackers, its single answer is also
 * the head of its list, so both functions are held to the same scan order. Each case is then
 * repeated with the tested square emptied.
 */
#include "movegen/attacks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/movegen_fixture.h"
#include "tests/support/test_positions.h"

namespace {
struct AttackCase {
  const char* name;
  Position position;
  // The side that is attacked: the attackers looked for belong to 1 - defender, whatever stands on
  // the square itself.
  int defender;
  const char* square;
  const char* first;                // find_attacker, nullptr for none
  std::vector<const char*> listed;  // collect_attackers, in scan order
};

// Square 31 gives file 9 - 31 % 9 = 5 and rank 'a' + 31 / 9 = 'd', so "5d ". Comparing such texts
// keeps order and duplicates significant and makes a failure readable.
std::string names(const std::vector<int>& squares) {
  std::string text;
  for (int sq : squares) text += std::to_string(9 - sq % 9) + char('a' + sq / 9) + ' ';
  return text;
}

TEST(AttacksTest, FirstAttackerAndAttackerListFollowTheScanOrder) {
  // The lists show step cells coming before rays. In the last case 4d and 5f are step attackers,
  // then the right ray finds 1e and the up-left ray 9a; the lance on 5i is missing because the
  // pawn on 5f stops the down ray first.
  const AttackCase cases[] = {
      {"white lance two above",
       board_of({{"5e", OU}, {"5c", -KY}, {"1a", -OU}}),
       BLACK,
       "5e",
       "5c",
       {"5c"}},
      {"black lance above white king points away",
       board_of({{"5e", -OU}, {"5c", KY}, {"1i", OU}}),
       WHITE,
       "5e",
       nullptr,
       {}},
      {"black rook above white king",
       board_of({{"5e", -OU}, {"5c", HI}, {"1i", OU}}),
       WHITE,
       "5e",
       "5c",
       {"5c"}},
      {"white knight ahead",
       board_of({{"5e", OU}, {"4c", -KE}, {"1a", -OU}}),
       BLACK,
       "5e",
       "4c",
       {"4c"}},
      {"white knight behind",
       board_of({{"5e", OU}, {"4g", -KE}, {"1a", -OU}}),
       BLACK,
       "5e",
       nullptr,
       {}},
      {"gold before the rook behind it",
       board_of({{"5e", OU}, {"5d", -KI}, {"5a", -HI}, {"1a", -OU}}),
       BLACK,
       "5e",
       "5d",
       {"5d"}},
      {"adjacent rook listed twice",
       board_of({{"5e", GI}, {"5d", -HI}}),
       BLACK,
       "5e",
       "5d",
       {"5d", "5d"}},
      {"empty board", board_of({}), BLACK, "5e", nullptr, {}},
      {"own rook ignored and blocking",
       board_of({{"5e", OU}, {"5c", HI}, {"5a", -KY}, {"1a", -OU}}),
       BLACK,
       "5e",
       nullptr,
       {}},
      {"every kind of attacker",
       board_of({{"5e", OU},
                 {"6f", -GI},
                 {"5f", -KI},
                 {"4c", -KE},
                 {"6c", -KE},
                 {"5a", -KY},
                 {"5i", -HI},
                 {"9e", -HI},
                 {"1a", -KA},
                 {"4f", KI}}),
       BLACK,
       "5e",
       "6f",
       {"6f", "5f", "4c", "6c", "5a", "9e", "1a"}},  // 5f blocks 5i
      {"black attackers of a white square",
       board_of({{"5e", -OU}, {"5f", FU}, {"4d", GI}, {"5i", KY}, {"9a", UM}, {"1e", RY}}),
       WHITE,
       "5e",
       "4d",
       {"4d", "5f", "1e", "9a"}},
  };
  for (const AttackCase& c : cases) {
    const int sq = square_of(c.square);
    std::vector<int> expected;
    for (const char* name : c.listed) expected.push_back(square_of(name));
    const int want_first = c.first ? square_of(c.first) : -1;
    EXPECT_EQ(find_attacker(c.defender, c.position, sq), want_first) << c.name;
    int16_t out[32];
    const int n = collect_attackers(c.defender, c.position, sq, out);
    EXPECT_EQ(names(std::vector<int>(out, out + n)), names(expected)) << c.name;

    // The square's own contents never matter.
    Position emptied = c.position;
    // Done on a copy, as the case is const. The second call overwrites `out`, and only its count
    // is compared.
    emptied.board[sq] = 0;
    EXPECT_EQ(find_attacker(c.defender, emptied, sq), want_first) << c.name;
    EXPECT_EQ(collect_attackers(c.defender, emptied, sq, out), n) << c.name;
  }
}
}  // namespace
