/*
 * Checks the compact weight format by writing, damaging and reading back files in a temporary
 * directory. sparse_parameters supplies one fixed vector, and version_one_bytes builds a
 * version-01 file by hand because the writer produces versions 02 and 03. One case also reads the
 * shipped weight file from the source tree, so it depends on that data as well as on the code.
 */
#include "eval/compact_weights.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <random>

#include "tests/support/temp_dir.h"
#include "eval/factors.h"

namespace {
// A fixed seed gives the same vector on each call, and init_factor_layout runs first because the
// size comes from the layout. Steps of 1 to 50 leave runs of zeros between values from -1000 to
// 1000.
std::vector<int32_t> sparse_parameters() {
  init_factor_layout();
  std::vector<int32_t> params(static_cast<size_t>(factor_layout().size()), 0);
  std::mt19937 rng(5);
  for (size_t p = 1; p < params.size(); p += 1 + rng() % 50) params[p] = static_cast<int32_t>(rng() % 2001) - 1000;
  // The two extremes reach the top of the zigzag range, 0xFFFFFFFF and 0xFFFFFFFE, which the
  // parser must still accept.
  params[1] = INT32_MIN;
  params[2] = INT32_MAX;
  // A non-zero last parameter makes the writer choose version 03 and end the file on a value
  // instead of a run.
  params.back() = -1;
  return params;
}

void write_bytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string read_bytes(const std::string& path) { return file_text(path); }

// Kept separate from the encoder under test, so an error there cannot cancel out in the version-01
// file.
void put_varint(std::string& out, uint64_t x) {
  for (; x >= 0x80; x >>= 7) out += static_cast<char>((x & 0x7F) | 0x80);
  out += static_cast<char>(x);
}

// A file as version 01 wrote it: no king-pair group, and here every zero as a run of one.
std::string version_one_bytes(const std::vector<int32_t>& params) {
  const FactorLayout& layout = factor_layout();
  const int groups[] = {GROUP_PAIR,  GROUP_PAIR_SHAPE, GROUP_KING_PIECE, GROUP_KING_SHAPE, GROUP_PIECE,
                        GROUP_OWN_KING, GROUP_OTHER_KING, GROUP_BOTH_KINGS, GROUP_PIECE_VALUE};
  std::string out = "MRVWGT01";
  const auto u32 = [&](uint32_t x) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>(x >> (8 * i));
  };
  u32(9);
  for (int g : groups) u32(static_cast<uint32_t>(layout.group_begin[g + 1] - layout.group_begin[g]));
  for (int g : groups)
    for (int32_t p = layout.group_begin[g]; p < layout.group_begin[g + 1]; ++p) {
      const int64_t v = params[static_cast<size_t>(p)];
      // 3 is the token for one zero (1 << 1 | 1); other values are zigzagged and then shifted once
      // more: -2 gives 3, then 6, and 1 gives 2, then 4.
      put_varint(out, v == 0 ? 3 : (v < 0 ? (static_cast<uint64_t>(-v) << 1) - 1 : static_cast<uint64_t>(v) << 1) << 1);
    }
  return out;
}

TEST(CompactWeights, RoundTripKeepsEveryParameter) {
  TempDir dir;
  const std::vector<int32_t> params = sparse_parameters();
  std::string error;
  ASSERT_TRUE(write_compact_weights(dir.file("w.mrw").c_str(), params, &error)) << error;
  std::vector<int32_t> back;
  ASSERT_TRUE(read_compact_weights(dir.file("w.mrw").c_str(), &back, &error)) << error;
  EXPECT_EQ(back, params);
  // Stage terms need version 03; without them the file is what version 02 wrote.
  EXPECT_EQ(read_bytes(dir.file("w.mrw")).substr(0, 8), "MRVWGT03");
  // Clearing the last groups also makes the file end in zeros, so the run written after the
  // writer's loop is covered.
  std::vector<int32_t> plain = params;
  std::fill(plain.begin() + factor_layout().group_begin[GROUP_STAGE], plain.end(), 0);
  ASSERT_TRUE(write_compact_weights(dir.file("w2.mrw").c_str(), plain, &error)) << error;
  EXPECT_EQ(read_bytes(dir.file("w2.mrw")).substr(0, 8), "MRVWGT02");
  ASSERT_TRUE(read_compact_weights(dir.file("w2.mrw").c_str(), &back, &error)) << error;
  EXPECT_EQ(back, plain);
}

// Files made before the king-pair group read as the same weights with that
// group zero: every other group lands where the current layout keeps it.
TEST(CompactWeights, VersionOneFilesReadWithTheKingPairGroupZeroAndTheShippedFileRoundTrips) {
  TempDir dir;
  std::vector<int32_t> params = sparse_parameters();
  const FactorLayout& layout = factor_layout();
  // Version 01 stores neither this group nor the stage groups, so they must be zero for the
  // comparison with params to hold.
  std::fill(params.begin() + layout.group_begin[GROUP_KING_PAIR], params.begin() + layout.group_begin[GROUP_KING_PAIR + 1],
            0);
  std::fill(params.begin() + layout.group_begin[GROUP_STAGE], params.end(), 0);  // nor had the stage groups
  write_bytes(dir.file("old.mrw"), version_one_bytes(params));
  std::vector<int32_t> back;
  std::string error;
  ASSERT_TRUE(read_compact_weights(dir.file("old.mrw").c_str(), &back, &error)) << error;
  EXPECT_EQ(back, params);

  // The shipped file (version 03: trained with the king pair and the side to move); written
  // again it keeps every value.
  ASSERT_TRUE(read_compact_weights(MURAVO_SOURCE_DIR "/data/learned-weights.mrw", &back, &error)) << error;
  EXPECT_EQ(back[static_cast<size_t>(piece_value_factor(0))] % 32, 0);
  EXPECT_GT(back[static_cast<size_t>(piece_value_factor(0))], 0);
  EXPECT_GT(std::count_if(back.begin() + layout.group_begin[GROUP_KING_PAIR],
                          back.begin() + layout.group_begin[GROUP_KING_PAIR + 1], [](int32_t v) { return v != 0; }),
            1000);
  ASSERT_TRUE(write_compact_weights(dir.file("new.mrw").c_str(), back, &error)) << error;
  std::vector<int32_t> again;
  ASSERT_TRUE(read_compact_weights(dir.file("new.mrw").c_str(), &again, &error)) << error;
  EXPECT_EQ(again, back);
  EXPECT_NE(back[static_cast<size_t>(side_to_move_factor(0))], 0);
  EXPECT_EQ(read_bytes(dir.file("new.mrw")).substr(0, 8), "MRVWGT03");
}

TEST(CompactWeights, DamagedFilesAreRefusedAndLeaveTheOutputAlone) {
  TempDir dir;
  std::string error;
  ASSERT_TRUE(write_compact_weights(dir.file("w.mrw").c_str(), sparse_parameters(), &error));
  const std::string good = read_bytes(dir.file("w.mrw"));
  std::string wrong_layout = good;
  // Bytes 0-7 are the header, 8-11 the group count and 12-15 the first size, lowest byte first, so
  // this changes the size by one.
  wrong_layout[12] ^= 1;  // the first group's size
  // `good` is a version-03 file, so relabelling it 01 or 02 leaves a group count too large for
  // that version, while 04 fails before the count is read.
  const struct {
    const char* name;
    std::string bytes;
    const char* message;
  } cases[] = {
      {"empty", "", "not a compact weight file"},
      {"text", "#define DPawn 87\n", "not a compact weight file"},
      {"cut short", good.substr(0, good.size() / 2), "cut short"},
      {"trailing bytes", good + "x", "trailing bytes"},
      {"other layout", wrong_layout, "another factor layout"},
      {"unknown version", "MRVWGT04" + good.substr(8), "unknown version (04)"},
      {"current groups, old version", "MRVWGT01" + good.substr(8), "another factor layout (group count)"},
      {"stage groups in a version-02 file", "MRVWGT02" + good.substr(8), "another factor layout (group count)"},
  };
  for (const auto& c : cases) {
    write_bytes(dir.file("bad.mrw"), c.bytes);
    // A marker value: it must survive, because the parser assigns the output after its last check.
    std::vector<int32_t> out = {42};
    EXPECT_FALSE(read_compact_weights(dir.file("bad.mrw").c_str(), &out, &error)) << c.name;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.name << ": " << error;
    EXPECT_EQ(out, std::vector<int32_t>{42}) << c.name;
  }
  EXPECT_FALSE(read_compact_weights(dir.file("missing.mrw").c_str(), nullptr, &error));
}

TEST(CompactWeights, QuantisingRoundsFactorsAndWholePieceValues) {
  init_factor_layout();
  std::vector<float> params(static_cast<size_t>(factor_layout().size()), 0.0f);
  // Halves round away from zero, so 2.5 gives 3.
  params[1] = 2.5f;
  params[2] = -2.4f;
  // 2803.2 would round to 2803 as a plain factor; as a piece value it goes to the nearest multiple
  // of 32, 2816.
  params[static_cast<size_t>(piece_value_factor(0))] = 32 * 87.6f;
  params[static_cast<size_t>(stage_factor(0))] = 40.6f;  // the groups after the piece values are plain factors
  params[static_cast<size_t>(side_to_move_factor(1))] = -7.4f;
  const std::vector<int32_t> q = quantise_parameters(params);
  EXPECT_EQ(q[1], 3);
  EXPECT_EQ(q[2], -2);
  EXPECT_EQ(q[static_cast<size_t>(piece_value_factor(0))], 32 * 88);
  EXPECT_EQ(q[static_cast<size_t>(stage_factor(0))], 41);
  EXPECT_EQ(q[static_cast<size_t>(side_to_move_factor(1))], -7);
}
}  // namespace
