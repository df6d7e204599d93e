/*
 * Tests the SFEN reader and writer against each other, against the start position and against a
 * position reached by a move. Faulty texts must produce a message and leave the caller's data
 * alone. A final sweep changes one character at a time in a crowded position, requiring each
 * result to be either refused with a message or sound by position_is_ok.
 */
#include "position/sfen.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "position/make_move.h"
#include "position/position_ok.h"
#include "position/start_position.h"
#include "tests/support/test_keys.h"
#include "tests/support/test_positions.h"

namespace {
constexpr const char* START_SFEN =
    "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1";
// Has a promoted pawn, pieces in both hands and WHITE to move, so it exercises most of the syntax
// at once.
constexpr const char* MATSURI =
    "l6nl/5+P1gk/2np1S3/p1p4Pp/3P2Sp1/1PPb2P1P/P5GS1/R8/LN4bKL w GR5pnsg 1";

class SfenTest : public ::testing::Test {
 protected:
  // Runs before each test body, ahead of the positions whose keys the tests compare.
  void SetUp() override { use_default_test_keys(); }
};

TEST_F(SfenTest, StartPositionBothWays) {
  Position start;
  set_start_position(start);
  EXPECT_EQ(to_sfen(start, BLACK), START_SFEN);
  Position p;
  int side = -1;
  std::string error;
  ASSERT_TRUE(parse_sfen(START_SFEN, p, &side, &error)) << error;
  EXPECT_EQ(side, BLACK);
  EXPECT_TRUE(same_position(p, start));
}

TEST_F(SfenTest, RoundTripsKeepEveryField) {
  // Beyond the first, the cases cover a promoted rook and a move number above 1, all pieces except
  // the kings in hand at their exact limits, and promoted pieces on WHITE's side.
  const char* cases[] = {
      MATSURI,
      "8l/1l+R2P3/p2pBG1pp/kps1p4/Nn1P2G2/P1P1P2PP/1PS6/1KSG3+r1/LN2+p3L w Sbgn3p 124",
      "4k4/9/9/9/9/9/9/9/4K4 b 18P2L2N2S2G2B2R2l2n2s2g 7",
      "+l+n+s1k1+s+n+l/1+r5+b1/+p+p+p+p+p+p+p+p+p/9/9/9/9/9/4K4 w - 1",
  };
  for (const char* sfen : cases) {
    SCOPED_TRACE(sfen);
    Position p, again;
    int side = -1, side_again = -1;
    std::string error;
    ASSERT_TRUE(parse_sfen(sfen, p, &side, &error)) << error;
    EXPECT_EQ(position_is_ok(p), nullptr);
    // The writer fixes the hand order and writes move number 1, so its text may differ from the
    // input. The comparison is therefore between positions, and between the first and second
    // written texts.
    const std::string text = to_sfen(p, side);
    ASSERT_TRUE(parse_sfen(text, again, &side_again, &error)) << error;
    EXPECT_TRUE(same_position(p, again)) << text;
    EXPECT_EQ(side, side_again);
    EXPECT_EQ(to_sfen(again, side_again), text);
  }
  Position matsuri;
  int side = -1;
  // A null error pointer is allowed.
  ASSERT_TRUE(parse_sfen(MATSURI, matsuri, &side, nullptr));
  EXPECT_EQ(side, WHITE);
  EXPECT_EQ(matsuri.hands[4], 1);  // BLACK's G
  EXPECT_EQ(matsuri.hands[6], 1);  // BLACK's R
  EXPECT_EQ(matsuri.hands[7], 5);  // WHITE's 5p
  // Rank 2 reads "5+P1gk": five empty squares take files 9 to 5, which puts the promoted pawn on
  // file 4 and the king on file 1.
  EXPECT_EQ(matsuri.board[make_square(4, 2)], TO);
  EXPECT_EQ(matsuri.king_square[WHITE], make_square(1, 2));
  EXPECT_EQ(matsuri.king_square[BLACK], make_square(2, 9));
}

// A position reached by moves and the same position read from text agree on keys.
TEST_F(SfenTest, KeysMatchPlayedPosition) {
  Position played;
  set_start_position(played);
  Move m;
  m.from = 56;  // 7g7f
  m.to = 47;
  // Keys and material come from make_move here and from full computation in parse_sfen;
  // same_position compares both.
  make_move(BLACK, played, m);
  Position read;
  ASSERT_TRUE(parse_sfen("lnsgkgsnl/1r5b1/ppppppppp/9/9/2P6/PP1PPPPPP/1B5R1/LNSGKGSNL w - 2", read,
                         nullptr, nullptr));
  EXPECT_TRUE(same_position(played, read));
}

TEST_F(SfenTest, RejectsBadTextWithMessageAndKeepsPosition) {
  // Besides syntax faults, the list holds well-formed texts that only position_is_ok refuses, such
  // as a third rook or a pawn on its last rank. The last entry is a move number too large for int.
  const std::string cases[] = {
      "",
      "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL",  // no side or hands
      "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1 x",
      "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL x - 1",
      "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 0",
      "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1a",
      "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNX b - 1",    // bad letter
      "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSN b - 1",     // short rank
      "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R2/LNSGKGSNL b - 1",    // long rank
      "lnsgkgsnl/1r5b1/ppppppppp/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1",      // 8 ranks
      "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1",  // 10 ranks
      "lnsg1gsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1",    // no white king
      "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b K 1",    // king in hand
      "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B2K2R1/LNSGKGSNL b - 1",  // two kings
      "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b R 1",    // third rook
      "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b P 1",    // nineteenth pawn
      "4k4/9/9/9/9/9/9/9/4K4 b 19P 1",
      "4k4/9/9/9/9/9/9/9/4K4 b 0P 1",
      "4k4/9/9/9/9/9/9/9/4K4 b 10P9P 1",
      "4k4/9/9/9/9/9/9/9/4K4 b 2 1",
      "4k4/9/9/9/9/9/9/9/4+K4 b - 1",
      "4k4/9/9/9/9/9/9/9/4K3+ b - 1",
      "4k3P/9/9/9/9/9/9/9/4K4 b - 1",     // pawn on its last rank
      "4k4/9/9/9/9/9/9/9/4K2n1 b - 1",    // white knight on rank 9
      "4k4/N8/9/9/9/9/9/9/4K4 b - 1",     // black knight on rank 2
      "4k4/9/4P4/9/4P4/9/9/9/4K4 b - 1",  // two pawns on a file
      "4k4/9/9/9/9/9/9/9/4K4 b - 99999999999999",
  };
  Position p;
  set_start_position(p);
  // `p` is reused for all cases, so each refusal is compared with the same untouched copy.
  const Position before = p;
  for (const std::string& sfen : cases) {
    std::string error;
    // Neither BLACK nor WHITE, so any write to it on failure would show.
    int side = 7;
    EXPECT_FALSE(parse_sfen(sfen, p, &side, &error)) << sfen;
    EXPECT_FALSE(error.empty()) << sfen;
    EXPECT_EQ(side, 7);
    EXPECT_TRUE(same_position(p, before)) << sfen;
  }
  // Legal corner cases that must stay accepted: a promoted pawn beside a pawn, 18 pawns.
  EXPECT_TRUE(parse_sfen("4k4/9/4+P4/9/4P4/9/9/9/4K4 b 16p 1", p, nullptr, nullptr));
  // The trailing space adds no word, so this has three fields and no move number.
  EXPECT_TRUE(parse_sfen("4k4/9/9/9/9/9/9/9/4K4 b - ", p, nullptr, nullptr));
}
// Every one-character mutation of a rich position either parses into a sound
// position or is refused; none crashes.
TEST_F(SfenTest, MutatedTextIsSoundOrRefused) {
  const std::string original = MATSURI;
  // Has the characters SFEN uses here, plus 0 and X, which stand for nothing on the board. It also
  // contains each character of the original, so the unchanged text is tried as well.
  const std::string alphabet = "+-/ 0123456789KkPpLlRrBbGgSsNnXwb";
  int accepted = 0;
  auto sound_or_refused = [&](const std::string& text) {
    Position p;
    std::string error;
    if (parse_sfen(text, p, nullptr, &error)) {
      ++accepted;
      EXPECT_EQ(position_is_ok(p), nullptr) << text;
    } else {
      EXPECT_FALSE(error.empty()) << text;
    }
  };
  for (size_t i = 0; i < original.size(); ++i) {
    for (char c : alphabet) sound_or_refused(original.substr(0, i) + c + original.substr(i + 1));
    // Deletes the character instead of replacing it, which shifts rank lengths and merges fields.
    sound_or_refused(original.substr(0, i) + original.substr(i + 1));
  }
  // Guards against a sweep in which each text is refused and the soundness check never runs.
  EXPECT_GT(accepted, 0);
}
}  // namespace
