#include "eval/stage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "eval/factors.h"
#include "tests/support/test_keys.h"
#include "tests/support/test_positions.h"

namespace {
// What the stage counts: pieces in hand (a pawn 1, any other 2) and non-pawn
// pieces in the enemy camp (2), capped at STAGE_FULL.
TEST(StageProgress, CountsHandsAndPiecesInTheEnemyCamp) {
  use_default_test_keys();
  const struct {
    const char* name;
    const char* sfen;
    int progress;
  } cases[] = {
      {"start", "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1", 0},
      {"pawns exchanged", "lnsgkgsnl/1r5b1/pppppp1pp/9/9/9/PPPPPP1PP/1B5R1/LNSGKGSNL b Pp 1", 2},
      {"bishops exchanged", "lnsgkgsnl/1r7/ppppppppp/9/9/9/PPPPPPPPP/7R1/LNSGKGSNL b Bb 1", 4},
      // BLACK's silver on rank 2 and WHITE's on rank 8 are in the enemy camp; the
      // pawn on rank 3 and the silvers in their own camps are not.
      {"camps", "4k4/2S6/4P4/9/9/9/9/6s2/4K4 b - 1", 4},
      {"own camps", "4k1s2/9/9/9/9/9/9/9/2S1K4 b - 1", 0},
      {"promoted pieces", "4k4/+P8/9/9/9/9/9/8+r/4K4 w - 1", 4},
      {"everything in hand", "4k4/9/9/9/9/9/9/9/4K4 b 2r2b4g4s4n4l18p 1", STAGE_FULL},
  };
  for (const auto& c : cases) EXPECT_EQ(stage_progress(position_from_sfen(c.sfen)), c.progress) << c.name;
}

// The side to move gets the tempo terms; the late values count for BLACK's
// pieces and against WHITE's, scaled by the stage; the one integer division
// keeps the sum within a unit of the real-valued one the trainer fits.
TEST(StageValue, IsTheRealValuedSumForTheSideToMove) {
  use_default_test_keys();
  std::mt19937 rng(9);
  std::uniform_int_distribution<int32_t> value(-3000, 3000);
  const std::vector<Position> positions = {
      position_from_sfen("lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1"),
      position_after_usi({"7g7f", "3c3d", "8h2b+", "3a2b", "B*4e"}),
      position_from_sfen("4k4/+P8/9/9/9/9/9/8+r/4K4 w 2g 1"),
      position_from_sfen("4k4/2S6/4P4/+B8/9/9/9/6s2/4K4 b R2S3L9Prb4g4n8p 1"),
  };
  for (int round = 0; round < 20; ++round) {
    StageTerms t;
    t.tempo = value(rng);
    t.tempo_late = value(rng);
    for (int32_t& v : t.late) v = value(rng);
    for (const Position& p : positions) {
      const double stage = static_cast<double>(stage_progress(p)) / STAGE_FULL;
      double late = 0;
      for (int s = 0; s < 81; ++s) {
        const int c = p.board[s], type = c < 0 ? -c : c;
        for (int i = 0; i < STAGE_KINDS; ++i)
          if (type != EMPTY && type != OU && PIECE_VALUE_TYPES[i] == type) late += c > 0 ? t.late[i] : -t.late[i];
      }
      for (int h = 0; h < 7; ++h) late += t.late[h] * (p.hands[h] - p.hands[7 + h]);
      for (const int side : {BLACK, WHITE}) {
        const double expected = t.tempo + t.tempo_late * stage + (side == BLACK ? late : -late) * stage;
        EXPECT_LE(std::fabs(stage_value(t, side, p) - expected), 1.0) << "round " << round << " side " << side;
      }
    }
  }
  EXPECT_EQ(stage_value(StageTerms{}, WHITE, positions[3]), 0);
}

TEST(StageText, WrittenTermsReadBackAndEveryFaultIsNamed) {
  StageTerms t;
  t.tempo = 35;
  t.tempo_late = -12;
  for (int i = 0; i < STAGE_KINDS; ++i) t.late[i] = (i - 6) * 41;
  t.late[12] = STAGE_VALUE_LIMIT;
  const std::string good = stage_text(t);
  StageTerms back;
  std::string error;
  ASSERT_TRUE(parse_stage_text(good, &back, &error)) << error;
  EXPECT_EQ(stage_text(back), good);
  // Any order, comments, blank lines and a plus sign are fine.
  std::string shuffled = "\n# comment\nlate-RY +100000  # the limit\n";
  for (size_t at = good.find("tempo "); at != std::string::npos && at < good.size();) {
    const size_t end = good.find('\n', at);
    if (good.compare(at, 8, "late-RY ") != 0) shuffled.insert(0, good.substr(at, end + 1 - at));
    at = end + 1;
  }
  ASSERT_TRUE(parse_stage_text(shuffled, &back, &error)) << error;
  EXPECT_EQ(stage_text(back), good);

  const auto without = [&](const std::string& key) {
    const size_t at = good.find("\n" + key + " ") + 1;
    return good.substr(0, at) + good.substr(good.find('\n', at) + 1);
  };
  const struct {
    const char* name;
    std::string text;
    const char* message;
  } cases[] = {
      {"empty", "", "no value for 'tempo'"},
      {"binary", std::string("\x7f\x45\x4c\x46\0\x01", 6), "line 1: a key and a value expected"},
      {"key missing", without("late-KA"), "no value for 'late-KA'"},
      {"key twice", good + "tempo 1\n", "'tempo' given twice"},
      {"unknown key", good + "late-OU 5\n", "unknown key 'late-OU'"},
      {"unprintable key", good + "la\x1b[2Jte 5\n", "unknown key 'la?[2Jte'"},
      {"no value", good + "tempo\n", "a key and a value expected"},
      {"two values", without("tempo") + "tempo 1 2\n", "a key and a value expected"},
      {"not a number", without("tempo") + "tempo 1x\n", "needs an integer"},
      {"too large", without("tempo") + "tempo 100001\n", "needs an integer within +-100000"},
      {"overflow", without("tempo") + "tempo -99999999999999999999\n", "needs an integer"},
  };
  for (const auto& c : cases) {
    StageTerms out;
    out.tempo = 7;
    EXPECT_FALSE(parse_stage_text(c.text, &out, &error)) << c.name;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.name << ": " << error;
    EXPECT_EQ(out.tempo, 7) << c.name;
  }
}
}  // namespace
