#include "search/standard_info.h"

#include <gtest/gtest.h>

#include "position/piece.h"
#include "search/scores.h"

namespace {
// Scores in hundredths of a pawn; the special scores of a won or lost king as
// mates, their distance the length of the best line.
TEST(StandardScore, CentipawnsAndMates) {
  reset_piece_values();
  const int32_t pawn = piece_value[FU];
  struct Case {
    int32_t score;
    int line_moves;
    std::string text;
  };
  const Case cases[] = {
      {0, 5, "cp 0"},
      {pawn, 5, "cp 100"},
      {-2 * pawn, 5, "cp -200"},
      {REPETITION_VALUE, 3, "cp " + std::to_string(int64_t{REPETITION_VALUE} * 100 / pawn)},
      {KING_CAPTURE_SCORE, 3, "mate 3"},
      {-KING_CAPTURE_SCORE, 2, "mate -2"},
      {-KING_LOST_SCORE, 1, "mate 1"},
      {PAWN_DROP_MATE_SCORE, 0, "mate 1"},
      {QSEARCH_MATED_SCORE, 4, "mate -4"},
  };
  for (const Case& c : cases) EXPECT_EQ(standard_score_text(c.score, c.line_moves), c.text) << c.score;
}
}  // namespace
