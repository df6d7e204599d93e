/*
 * Checks the two stages of reading a position file: splitting text into numbered entries with
 * known results, and turning a position text into a board. Both tests compare against tables, and
 * the second writes the board back as an SFEN to compare it.
 */
#include "tools/mate_batch/position_file.h"

#include <gtest/gtest.h>

#include "movegen/geometry.h"
#include "position/sfen.h"

TEST(MatePositionFile, KeepsPositionLinesWithTheirNumbersAndKnownResults) {
  // Rows 1, 2 and 6 hold no position, so the entries keep the numbers 3, 4, 5 and 7. "mate x" is
  // no number and leaves -1.
  const std::string text =
      "# header only\n"
      "\n"
      "sfen 8k/9/8P/9/9/9/9/9/K8 b G 1 # mate 1 by a drop\n"
      "startpos moves 7g7f\t# nomate\r\n"
      "startpos # mate x\n"
      "   # mate 3 but no position\n"
      "startpos moves 7g7f 3c3d # mate 13";  // no final newline
  const std::vector<MatePositionLine> lines = mate_position_lines(text);
  const struct {
    int number;
    std::string_view position;
    int known;
  } expected[] = {{3, "sfen 8k/9/8P/9/9/9/9/9/K8 b G 1 ", 1},
                  {4, "startpos moves 7g7f\t", 0},
                  {5, "startpos ", -1},
                  {7, "startpos moves 7g7f 3c3d ", 13}};
  // Stops the test on a wrong count, because the loop would index past the table.
  ASSERT_EQ(lines.size(), std::size(expected));
  for (size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(lines[i].number, expected[i].number) << i;
    EXPECT_EQ(lines[i].position, expected[i].position) << i;
    EXPECT_EQ(lines[i].known, expected[i].known) << i;
  }
}

TEST(MatePositionFile, ReadsEachPositionFormAndRefusesIllegalMoves) {
  init_geometry();
  // 7g7e moves a pawn two squares, and the second 7g7f is WHITE's turn with 7g already empty.
  const struct {
    const char* text;
    const char* sfen;  // nullptr: refused
  } cases[] = {
      {"startpos", "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1"},
      {"startpos moves 7g7f 3c3d", "lnsgkgsnl/1r5b1/pppppp1pp/6p2/9/2P6/PP1PPPPPP/1B5R1/LNSGKGSNL b - 1"},
      {"sfen 8k/9/8P/9/9/9/9/9/K8 b G 1", "8k/9/8P/9/9/9/9/9/K8 b G 1"},
      {"8k/9/8P/9/9/9/9/9/K8 w G 1", "8k/9/8P/9/9/9/9/9/K8 w G 1"},
      {"startpos moves 7g7e", nullptr},
      {"startpos moves 7g7f 7g7f", nullptr},
      {"sfen 9/9 b - 1", nullptr},
      {"  ", nullptr},
  };
  for (const auto& c : cases) {
    Position p;
    int side = BLACK;
    std::string error;
    const bool ok = read_position(c.text, &p, &side, &error);
    EXPECT_EQ(ok, c.sfen != nullptr) << c.text;
    if (ok && c.sfen != nullptr) {
      EXPECT_EQ(to_sfen(p, side), c.sfen) << c.text;
    } else if (!ok) {
      // A refusal must also give a reason.
      EXPECT_FALSE(error.empty()) << c.text;
    }
  }
}
