/*
 * Checks the king-area boxes, the piece-value parameter file, and weight files from generation
 * through loading to lookup. The code under test keeps its state in globals: the piece-value
 * tables, the installed weight block and eval_loaded. The fixtures therefore reset what their
 * tests depend on, and a test that loads twice clears eval_loaded in between, because a set flag
 * makes load_evaluation return at once.
 */
#include "eval/weights.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "eval/evaluate.h"
#include "eval/king_area.h"
#include "eval/load_evaluation.h"
#include "eval/piece_value_file.h"
#include "eval/random_weights.h"
#include "eval/weight_image.h"
#include "position/piece.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_keys.h"
#include "tests/support/test_weights.h"
#include "tests/support/tool_run.h"

namespace {
namespace fs = std::filesystem;

// Binary mode keeps CRLF and NUL bytes as given. The temporary stream is destroyed at the end of
// its statement, so the file is complete before the path is returned.
std::string write_file(const TempDir& dir, const char* name, const std::string& content) {
  std::ofstream(dir.file(name), std::ios::binary) << content;
  return dir.file(name);
}

std::set<int> cells_of(int side, int sq) {
  const KingAreaCells& box = king_area_cells[side][sq];
  return std::set<int>(box.cells, box.cells + box.count);
}

// A BLACK king's box spans one file to each side, two rows towards square 0 and one row away from
// it, clipped to the board. Square 40 is row 4, file 4, so rows 2 to 5 and files 3 to 5 give 12
// cells; at square 0 only 0, 1, 9 and 10 remain. init_king_area has to run before king_area_cells
// is read.
TEST(KingAreaCells, BoxesAroundCornerEdgeAndCentreKings) {
  init_king_area();
  const struct {
    int side, sq;
    std::vector<int> cells;  // in box order
  } cases[] = {
      {BLACK, 0, {0, 1, 9, 10}},
      {BLACK, 8, {7, 8, 16, 17}},
      {BLACK, 76, {57, 58, 59, 66, 67, 68, 75, 76, 77}},
      {WHITE, 4, {3, 4, 5, 12, 13, 14, 21, 22, 23}},
      {WHITE, 80, {70, 71, 79, 80}},
      {BLACK, 40, {21, 22, 23, 30, 31, 32, 39, 40, 41, 48, 49, 50}},
  };
  for (const auto& c : cases) {
    const KingAreaCells& box = king_area_cells[c.side][c.sq];
    EXPECT_EQ(std::vector<int>(box.cells, box.cells + box.count), c.cells)
        << "side " << c.side << " square " << c.sq;
  }
  // WHITE's box is BLACK's box of the rotated board, and every box holds its king.
  for (int sq = 0; sq < 81; ++sq) {
    std::set<int> rotated;
    // For WHITE square 4 this takes BLACK's box at 76, where 57 becomes 23 and 77 becomes 3.
    for (int c : cells_of(BLACK, 80 - sq)) rotated.insert(80 - c);
    EXPECT_EQ(cells_of(WHITE, sq), rotated) << sq;
    EXPECT_TRUE(cells_of(BLACK, sq).count(sq)) << sq;
    EXPECT_LE(king_area_cells[BLACK][sq].count, 12);
  }
}

// Every derived entry agrees with piece_value, for both signs.
void expect_tables_consistent() {
  for (int t = FU; t <= RY; ++t) {
    // The king's exchange value equals its piece value instead of being a sum, so it is checked
    // after the loop.
    if (t == OU) continue;
    // The code of the piece a captured t becomes in hand: for TO it is FU, so with values 540 and
    // 100 the exchange value is 640.
    const int u = hand_slot[t] + 1;
    EXPECT_EQ(piece_value[-t], -piece_value[t]) << t;
    EXPECT_EQ(exchange_value[t], piece_value[t] + piece_value[u]) << t;
    EXPECT_EQ(exchange_value[-t], -exchange_value[t]) << t;
    if (promote_piece[t] != t) {
      EXPECT_EQ(promotion_gain[t], piece_value[promote_piece[t]] - piece_value[t]) << t;
      EXPECT_EQ(promotion_gain[-t], -promotion_gain[t]) << t;
    }
  }
  EXPECT_EQ(piece_value[OU], 15000);
  EXPECT_EQ(exchange_value[OU], 15000);
}

class PieceValueFileTest : public ::testing::Test {
 protected:
  void SetUp() override { reset_piece_values(); }
  void TearDown() override { reset_piece_values(); }
  TempDir dir_;
};

TEST_F(PieceValueFileTest, BuiltInValuesReproduceBuiltInTables) {
  const ByPieceCode<int32_t> pv = piece_value, ev = exchange_value, pg = promotion_gain;
  const uint32_t generation = piece_values_generation;
  set_piece_values(87, 232, 257, 369, 444, 569, 642, 534, 488, 519, 485, 827, 945);
  EXPECT_NE(piece_values_generation, generation);  // what is derived from the tables is redone
  for (int c = -14; c <= 14; ++c) {
    EXPECT_EQ(piece_value[c], pv[c]) << c;
    EXPECT_EQ(exchange_value[c], ev[c]) << c;
    EXPECT_EQ(promotion_gain[c], pg[c]) << c;
  }
}

TEST_F(PieceValueFileTest, DerivedValuesFollowThePawnAndTokin) {
  const std::string path =
      write_file(dir_, "param.h_", "#define DPawn 100\n#define DProPawn 540\n");
  ASSERT_TRUE(apply_piece_value_file(path.c_str()));
  EXPECT_EQ(piece_value[FU], 100);
  // 100 + 100 for the pawn; the tokin gives 540 + 100 = 640, and promotion gains 540 - 100 = 440.
  EXPECT_EQ(exchange_value[FU], 200);
  EXPECT_EQ(exchange_value[TO], 640);
  EXPECT_EQ(promotion_gain[FU], 440);
  EXPECT_EQ(promotion_gain[-FU], -440);
  // Keys the file does not name keep their built-in values.
  EXPECT_EQ(piece_value[GI], 369);
  EXPECT_EQ(exchange_value[UM], 1396);
  expect_tables_consistent();
}

TEST_F(PieceValueFileTest, LineFormCases) {
  const std::string filler = "// filler\n";
  auto lines = [&](int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += filler;
    return s;
  };
  // With its newline this is 1501 characters, read as 1023 and 478. After 11 filler lines it takes
  // reads 12 and 13, leaving the 14th for the pawn line; after 12 fillers the pawn line is the
  // 15th and is ignored.
  const std::string overlong = std::string(1500, 'x') + "\n";  // takes two reads of 1023
  const struct {
    const char* what;
    std::string content;
    PieceType type;
    int32_t expected;
  } cases[] = {
      {"tab between key and value sets nothing", "#define DPawn\t100\n", FU, 87},
      {"leading and repeated spaces", "   #define    DPawn    100\n", FU, 100},
      {"CRLF line end", "#define DPawn 100\r\n", FU, 100},
      {"trailing characters after the digits", "#define DPawn 100abc\n", FU, 100},
      {"prefix picks the first key in order", "#define DPro 600\n", TO, 600},
      {"one-letter prefix picks DPawn", "#define D 91\n", FU, 91},
      {"prefix DProL picks DProLance", "#define DProL 500\n", NY, 500},
      {"prefix DH picks DHorse", "#define DH 800\n", UM, 800},
      {"word longer than the key selects nothing", "#define DPawnX 5\n", FU, 87},
      {"key is the second word", "DPawn 100 7\n", FU, 87},
      {"two words only", "#define DPawn\n", FU, 87},
      {"repeated key takes the later value", "#define DPawn 100\n#define DPawn 120\n", FU, 120},
      {"value without digits is skipped", "#define DPawn abc\n", FU, 87},
      {"value out of range is skipped", "#define DPawn 99999999999\n", FU, 87},
      {"line 14 is read", lines(13) + "#define DPawn 100\n", FU, 100},
      {"line 15 is not read", lines(14) + "#define DPawn 100\n", FU, 87},
      {"overlong line counts twice (14th read)", lines(11) + overlong + "#define DPawn 100\n", FU,
       100},
      {"overlong line counts twice (15th read)", lines(12) + overlong + "#define DPawn 100\n", FU,
       87},
      {"king is not a parameter", "#define DKing 100\n#define DRook 700\n", HI, 700},
  };
  for (const auto& c : cases) {
    reset_piece_values();
    const std::string path = write_file(dir_, "param.h_", c.content);
    ::testing::internal::CaptureStderr();
    // A line that selects no key or has a bad value is not a failure: the call still returns true
    // and the piece keeps its built-in value.
    ASSERT_TRUE(apply_piece_value_file(path.c_str())) << c.what;
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(piece_value[c.type], c.expected) << c.what;
    expect_tables_consistent();
  }
}

TEST_F(PieceValueFileTest, MissingFileChangesNothing) {
  EXPECT_FALSE(apply_piece_value_file(dir_.file("none").c_str()));
  EXPECT_EQ(piece_value[FU], 87);
  EXPECT_EQ(exchange_value[TO], 621);
}

class LoadEvaluationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    use_default_test_keys();
    forget_test_weights();
    // A flag left at 1 by another test would make load_evaluation return true without opening the
    // file.
    eval_loaded = 0;
  }
  void TearDown() override {
    eval_loaded = 0;
    reset_piece_values();
  }
  TempDir dir_;
};

TEST_F(LoadEvaluationTest, MissingShortOrUnreadableFileFailsLoudly) {
  // map_file turns each of these away silently, so the reader that follows is what reports them.
  const std::string cases[] = {
      dir_.file("missing.bin"), write_file(dir_, "short.bin", std::string(1000, '\0')),
      dir_.path().string(),  // the directory itself
  };
  for (const std::string& path : cases) {
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(load_evaluation(path.c_str())) << path;
    const std::string message = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(message.find(path), std::string::npos) << message;
    EXPECT_EQ(eval_loaded, 0);
  }
}

TEST_F(LoadEvaluationTest, SecondCallReadsNothing) {
  // With the flag already set, success for a file that does not exist shows that nothing was
  // opened.
  eval_loaded = 1;
  // pair_index(4, 5) is 5 x 6 / 2 + 4 = 19, the same element that pair_weight(3, 5, 4) reads
  // below.
  writable_weights().pairs[3 * PAIR_TRIANGLE + pair_index(4, 5)] = 77;
  EXPECT_TRUE(load_evaluation(dir_.file("missing.bin").c_str()));
  EXPECT_EQ(pair_weight(3, 5, 4), 77);
}

// Every weight of the tables in memory against the generator, the pair table
// read in both orders of its features.
int64_t mismatches_with_random_weights(uint64_t seed) {
  int64_t mismatches = 0;
  for (int k = 0; k < 81; ++k)
    for (int a = 0; a < PAIR_FEATURES; ++a)
      for (int b = 0; b < PAIR_FEATURES; ++b)
        mismatches += pair_weight(k, a, b) != random_test_pair_weight(k, a, b, seed);
  // Walks the three-dimensional table as one run of 81 x 81 x 738 = 4,842,018 weights, so i is the
  // weight's position in its file section.
  const int16_t* two_king = &two_king_weights[0][0][0];
  for (int32_t i = 0; i < 81 * 81 * TWO_KING_FEATURES; ++i)
    mismatches += two_king[i] != random_two_king_weight(seed, i);
  return mismatches;
}

// make-fv --random writes what the generator gives; the loader (mapping the
// file, or reading it where it cannot map) serves the triangle symmetrically,
// the other sections verbatim, the boxes of the recorded games, and applies
// param.h_ from the working directory.
TEST_F(LoadEvaluationTest, RandomFileRoundTripSlow) {
  const uint64_t seed = 99;
  const std::string fv = dir_.file("fv.bin");
  ASSERT_EQ(run_tools(dir_, "make-fv \"" + fv + "\" --random 99").status, 0);
  ASSERT_EQ(fs::file_size(fv), WEIGHT_FILE_BYTES);
  write_file(dir_, "param.h_", "#define DPawn 100\n");
  const fs::path cwd = fs::current_path();
  fs::current_path(dir_.path().string());
  const bool loaded = load_evaluation(fv.c_str());
  // Restored before the assertion, because a failed ASSERT leaves the test at once and the process
  // would stay in the temporary directory.
  fs::current_path(cwd);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(eval_loaded, 1);
  EXPECT_EQ(piece_value[FU], 100);
#if defined(__unix__) || defined(_WIN32)
  EXPECT_STREQ(weight_image_kind(), "mapped");
#endif
  EXPECT_EQ(mismatches_with_random_weights(seed), 0);

  // Even plies were planted and are found, and score; the random keys of the other slots
  // match nothing.
  EXPECT_EQ(king_area_in_use, 1);
  // Positions are counted by the parity of their ply; found means the slot holds the position's
  // full key, not merely that it is occupied.
  int even_found = 0, even = 0, odd_found = 0, odd = 0, scored = 0;
  for (const auto& game : perft_games())
    for (const GamePosition& g : replay_game(game)) {
      const bool found =
          king_area_table[king_area_slot(BLACK, g.position, king_area_key(BLACK, g.position))]
              .key == king_area_key(BLACK, g.position);
      (g.ply % 2 ? odd_found : even_found) += found;
      (g.ply % 2 ? odd : even) += 1;
      scored += king_area_value(g.position) != 0;
    }
  EXPECT_GT(even, 1000);
  EXPECT_GT(even_found, even * 9 / 10);  // a few boxes were overwritten by a colliding box
  EXPECT_LT(odd_found, odd);
  EXPECT_GT(scored, even / 2);

  // The reader, for where mapping is refused, gives the same tables.
  ASSERT_TRUE(install_weight_file(fv.c_str(), false));
  EXPECT_STREQ(weight_image_kind(), "read");
  EXPECT_EQ(mismatches_with_random_weights(seed), 0);
  EXPECT_EQ(king_area_in_use, 1);

  // One byte short is a failure that leaves eval_loaded at 0 and the tables as they were.
  fs::resize_file(fv, WEIGHT_FILE_BYTES - 1);
  eval_loaded = 0;
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(load_evaluation(fv.c_str()));
  // WEIGHT_FILE_BYTES in decimal: the message has to state the expected size.
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("207500632"), std::string::npos);
  EXPECT_EQ(eval_loaded, 0);
  // install runs only after a complete read, so the failed load leaves the old block in place.
  EXPECT_EQ(mismatches_with_random_weights(seed), 0);
}

TEST_F(LoadEvaluationTest, ZeroFileHasTheExactSizeAndLoadsAsZeroSlow) {
  const std::string fv = dir_.file("fv.bin");
  ASSERT_EQ(run_tools(dir_, "make-fv \"" + fv + "\" --zero").status, 0);
  ASSERT_EQ(fs::file_size(fv), WEIGHT_FILE_BYTES);
  // Nonzero marks at both ends of the pair section and in the last king-area slot: the zero checks
  // below can pass only if the load replaced this block. These views must not be used after that,
  // because installing the new block frees the old one.
  const WritableWeights before = writable_weights();
  before.pairs[0] = before.pairs[81 * PAIR_TRIANGLE - 1] = 5;
  before.king_area[KING_AREA_SLOTS - 1].key = 5;
  ASSERT_TRUE(load_evaluation(fv.c_str()));
  EXPECT_TRUE(std::all_of(piece_pair_weights, piece_pair_weights + 81 * PAIR_TRIANGLE,
                          [](int16_t w) { return w == 0; }));
  EXPECT_TRUE(std::all_of(king_area_table, king_area_table + KING_AREA_SLOTS,
                          [](const KingAreaEntry& e) { return e.key == 0 && e.value == 0; }));
  // A file with no king-area value skips the boxes; a block that can be written never does.
  EXPECT_EQ(king_area_in_use, 0);
#if defined(__unix__)
  // The file is mapped: cut short under the engine, the next read of a lost
  // page stops the process with a message instead of a crash.
  ASSERT_STREQ(weight_image_kind(), "mapped");
  // The threadsafe style starts the test program afresh and runs this test again up to the death
  // statement, so the child maps a file itself before cutting it.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // With the file at 0 bytes its mapped pages are lost, so reading the last pair weight raises
  // SIGBUS, and weight_file_lost writes the message to stderr and exits with 1. Printing the value
  // keeps the read from being optimised away.
  EXPECT_EXIT(
      {
        fs::resize_file(fv, 0);
        std::printf("%d\n", pair_weight(80, 1475, 1475));
      },
      ::testing::ExitedWithCode(1), "weight file was cut short");
#endif
  // Replaces a loaded block with an owned one of zeros; the flag turns to 1 although no value is
  // set, since the caller may write some later.
  writable_weights();
  EXPECT_EQ(king_area_in_use, 1);
}

// In order: no path, no mode, both modes, a seed with a trailing letter, and no seed.
TEST(RunTools, MakeFvRejectsBadArguments) {
  const char* cases[] = {"make-fv", "make-fv x.bin", "make-fv x.bin --zero --random 1",
                         "make-fv x.bin --random 1z", "make-fv x.bin --random"};
  TempDir dir;
  for (const char* c : cases) EXPECT_NE(run_tools(dir, c).status, 0) << c;
}
}  // namespace
