/*
 * Checks the SFEN writer and reader against each other and against fixed texts, then the move
 * player on single moves from the start position. Positions are reached through libosl's own USI
 * parser, so the expected texts do not depend on play_osl_move.
 */
#include "tools/datagen/osl_sfen.h"

#include <gtest/gtest.h>

#include "osl/numEffectState.h"
#include "osl/usi.h"
#include "tools/datagen/osl_game.h"

TEST(OslSfen, WritesBoardSideHandsAndMoveNumber) {
  const struct {
    const char* moves;
    int move_number;
    const char* sfen;
  } cases[] = {
      {"", 1, "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1"},
      {"7g7f 3c3d 8h2b+ 3a2b", 5, "lnsgkg1nl/1r5s1/pppppp1pp/6p2/9/2P6/PP1PPPPPP/7R1/LNSGKGSNL b Bb 5"},
      {"7g7f 3c3d 8h2b+ 3a2b B*4e 2b3c 4e3d 3c4d 3d4c+", 10,
       "lnsgkg1nl/1r7/ppppp+B1pp/5s3/9/2P6/PP1PPPPPP/7R1/LNSGKGSNL w 2Pb 10"},
  };
  for (const auto& c : cases) {
    osl::NumEffectState state((osl::SimpleState(osl::HIRATE)));
    osl::usi::parse(std::string("startpos moves ") + c.moves, state);
    EXPECT_EQ(osl_sfen(state, c.move_number), c.sfen) << c.moves;
    // Reading the expected text into a new state and writing it again must give the same text, so
    // reader and writer have to agree.
    osl::NumEffectState read;
    std::string error;
    ASSERT_TRUE(osl_state_from_sfen(c.sfen, &read, &error)) << error;
    EXPECT_EQ(osl_sfen(read, c.move_number), c.sfen) << "read back";
  }
  osl::NumEffectState read;
  std::string error;
  // The last rank ends in X, which is no piece letter.
  EXPECT_FALSE(osl_state_from_sfen("lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNX b - 1", &read, &error));
  EXPECT_FALSE(error.empty());
}

// The refused moves cover a pawn going two squares, the other side's king, a drop with an empty
// hand, unreadable and empty text, a promotion outside the zone and a rook jumping its own pawn.
// The turn staying BLACK shows that a refusal plays nothing.
TEST(OslGame, PlaysOnlyLegalMovesAndReportsTheRestAsValues) {
  const struct {
    const char* move;
    bool legal;
  } cases[] = {{"7g7f", true}, {"7g7e", false}, {"5a5b", false}, {"P*5e", false},
               {"xx", false},  {"", false},     {"7g7f+", false}, {"2h2a", false}};
  for (const auto& c : cases) {
    osl::NumEffectState state((osl::SimpleState(osl::HIRATE)));
    EXPECT_EQ(play_osl_move(c.move, state), c.legal) << c.move;
    EXPECT_EQ(state.turn(), c.legal ? osl::WHITE : osl::BLACK) << c.move;
  }
}
