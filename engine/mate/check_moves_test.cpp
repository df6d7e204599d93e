#include "mate/check_moves.h"

#include <gtest/gtest.h>

#include "mate/evasion_moves.h"
#include "movegen/attacks.h"
#include "movegen/legal.h"
#include "movegen/moves.h"
#include "movegen/perft.h"
#include "position/make_move.h"
#include "position/sfen.h"
#include "tests/support/mate_fixture.h"
#include "tests/support/movegen_fixture.h"
#include "tests/support/test_keys.h"
#include "tests/support/test_positions.h"

namespace {
// The checks as the general generator sees them: its legal moves in every form, kept when
// they leave the enemy king attacked, less a pawn drop that leaves no legal answer.
std::vector<int> reference_checks(int side, const Position& p) {
  Move legal[2 * MAX_MOVES], checks[2 * MAX_MOVES];
  const int n = perft_moves(side, p, legal, PerftMoves::ALL_FORMS);
  int count = 0;
  for (int i = 0; i < n; ++i) {
    Position child = p;
    make_move(side, child, legal[i]);
    if (find_attacker(1 - side, child, child.king_square[1 - side]) == -1) continue;
    Move answers[MAX_MOVES];
    if (legal[i].from == -FU && generate_legal_moves(1 - side, child, answers) == 0) continue;
    checks[count++] = legal[i];
  }
  return move_identities(checks, count);
}

TEST(MateChecksTest, EqualTheGeneralGeneratorsChecksOnFixturePositions) {
  int with_checks = 0, in_check = 0;
  for (const SidePosition& sp : varied_positions(6)) {
    Position work = sp.position;
    Move list[MATE_MOVES_CAPACITY];
    const int n = generate_checks(sp.side, work, list);
    ASSERT_TRUE(same_position(work, sp.position));
    ASSERT_EQ(move_identities(list, n), reference_checks(sp.side, sp.position))
        << to_sfen(sp.position, sp.side) << "\n" << usi_list(list, n);
    with_checks += n > 0;
    in_check += find_attacker(sp.side, sp.position, sp.position.king_square[sp.side]) != -1;
  }
  // The walk must reach the cases that matter.
  EXPECT_GT(with_checks, 1000);
  EXPECT_GT(in_check, 50);
}

TEST(MateChecksTest, ListsEveryFormAndDropAndBarsPawnDropMate) {
  use_default_test_keys();
  struct Case {
    const char* name;
    const char* sfen;
    const char* expected;  // the whole list in order
  };
  const Case cases[] = {
      // Only the unpromoted knight reaches the king; the promoted one steps as a gold.
      {"knight must not promote", "7sk/8p/6G2/9/6N2/9/9/9/K8 b - 1", "3c2b 3e2c"},
      {"pawn checks in both forms", "9/4k4/9/4P4/9/9/9/9/K8 b - 1", "5d5c 5d5c+"},
      // P*1b leaves the king no answer: illegal, so only the knight check remains.
      {"pawn-drop mate left out", "7nk/7p1/9/7N1/9/9/9/9/K8 b P 1", "2d1b+"},
      {"drops around the king", "9/9/9/9/4k4/9/9/9/K8 b NL 1", "L*5f L*5g L*5h L*5i N*6g N*4g"},
      // The general generator promotes a lance entering the second rank; both forms check.
      {"white lance keeps its plain form", "k8/9/9/9/9/9/8l/8P/8K w 2P 1", "1g1h 1g1h+"},
  };
  for (const Case& c : cases) {
    int side = BLACK;
    Position p = position_from_sfen(c.sfen, &side);
    Move list[MATE_MOVES_CAPACITY];
    EXPECT_EQ(usi_list(list, generate_checks(side, p, list)), c.expected) << c.name;
  }
}

// The full generator's moves (not its evasions) that leave the own king safe, in every form.
std::vector<int> reference_answers(int side, const Position& p) {
  Move pseudo[MOVE_BUFFER_CAPACITY], legal[MOVE_BUFFER_CAPACITY], forms[2 * MOVE_BUFFER_CAPACITY];
  const int n = generate_moves(side, p, pseudo, MOVE_BUFFER_CAPACITY);
  int count = 0;
  for (int i = 0; i < n; ++i) {
    Position child = p;
    make_move(side, child, pseudo[i]);
    if (find_attacker(side, child, child.king_square[side]) == -1) legal[count++] = pseudo[i];
  }
  return move_identities(forms, with_unpromoted_forms(side, p, legal, count, forms));
}

TEST(MateEvasionsTest, AreTheFullGeneratorsLegalMovesOfTheSideInCheck) {
  int cases = 0;
  for (const SidePosition& sp : varied_positions(6)) {
    const Position& p = sp.position;
    if (find_attacker(sp.side, p, p.king_square[sp.side]) == -1) continue;
    Move list[MATE_MOVES_CAPACITY];
    Position work = p;
    const int n = generate_mate_evasions(sp.side, work, list);
    ASSERT_TRUE(same_position(work, p));
    ASSERT_EQ(move_identities(list, n), reference_answers(sp.side, p)) << to_sfen(p, sp.side);
    EXPECT_EQ(has_legal_evasion(sp.side, work), n > 0);
    ASSERT_TRUE(same_position(work, p));  // the king lifted to look for a step is put back
    ++cases;
  }
  EXPECT_GT(cases, 50);
}

// The answers where a legal generator that skips the make-and-test can go wrong: pins
// (found only from an enemy slider that looks at the king), double check, the king's step
// along the checker's line, the pawn files of the block drops and the promotion forms.
TEST(MateEvasionsTest, PinsDoubleChecksAndFormsInOrder) {
  struct Case {
    const char* name;
    const char* sfen;
    const char* expected;  // the whole list in order
  };
  const Case cases[] = {
      // The gold on 5h could take the knight but the rook behind it pins it.
      {"pinned gold keeps still", "4r3k/9/9/9/9/9/5n3/4G1S2/4K4 b - 1", "5i6h 5i4h 5i6i 5i4i 3h4g"},
      // Mate: only that pinned gold reaches the knight and the king is walled in.
      {"pinned gold is no answer", "4r3k/9/9/9/9/9/5n3/3LGN3/3NKL3 b - 1", ""},
      // A lance looks one way only: the white lance on 5h does not pin the gold on 5b.
      {"lance looking away pins nothing", "4K4/4Gs3/9/9/9/9/9/4l4/k8 b - 1", "5a6a 5a4a 5a6b 5a4b 5b4b"},
      // Two own pieces between the rook and the king: neither is pinned.
      {"two pieces on the line", "4r3k/9/9/9/9/4S4/4Gn3/9/4K4 b - 1", "5i6h 5i5h 5i4h 5i6i 5i4i 5f4g 5g4g"},
      // Rook and knight both check: the silver's capture and the gold's block do not help.
      {"double check", "4r3k/9/9/9/9/3G5/5n3/6S2/4K4 b - 1", "5i6h 5i4h 5i6i 5i4i"},
      // The rook's line goes on through the king's square: no step back to 5i.
      {"no step along the checker's line", "4r3k/9/9/9/3G5/9/9/4K4/9 b P 1", "5h6g 5h4g 5h6h 5h4h 5h6i 5h4i 6e5d 6e5e P*5b P*5c P*5d P*5e P*5f P*5g"},
      // Block squares on three files: a pawn drop is barred on 3g only (own pawn on 3c).
      {"pawn files of the block drops", "k8/9/6P2/9/8b/9/9/9/4K4 b P 1", "5i6h 5i5h 5i6i 5i4i P*2f P*4h"},
      // Captures into the zone: bishop, rook and pawn both forms, the knight promotes.
      {"promotion forms", "2B6/3g4R/3PK4/4N4/9/9/k8/9/9 b - 1", "5c6b 5c4b 5c4c 5c6d 5c4d 7a6b 7a6b+ 6c6b 6c6b+ 5d6b+ 1b6b 1b6b+"},
  };
  for (const Case& c : cases) {
    int side = BLACK;
    const Position p = position_from_sfen(c.sfen, &side);
    Position work = p;
    Move list[MATE_MOVES_CAPACITY];
    const int n = generate_mate_evasions(side, work, list);
    EXPECT_EQ(usi_list(list, n), c.expected) << c.name;
    EXPECT_EQ(move_identities(list, n), reference_answers(side, p)) << c.name;
    EXPECT_EQ(has_legal_evasion(side, work), n > 0) << c.name;
  }
}
}  // namespace
