/*
 * Checks the compact weight format by writing real files to a temporary directory and reading them
 * back. One sparse parameter set serves both the round trip and the damage cases, which alter the
 * bytes of a good file and expect a matching message. Quantising is tested apart from the files,
 * on three chosen values.
 */
#include "eval/compact_weights.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>

#include "tests/support/temp_dir.h"
#include "eval/factors.h"

namespace {
std::vector<int32_t> sparse_parameters() {
  init_factor_layout();
  std::vector<int32_t> params(static_cast<size_t>(factor_layout().size()), 0);
  std::mt19937 rng(5);
  // Steps of 1 to 50 mix neighbouring values with runs of zeros, and the fixed seed repeats the
  // same set on each call.
  for (size_t p = 1; p < params.size(); p += 1 + rng() % 50) params[p] = static_cast<int32_t>(rng() % 2001) - 1000;
  // The two extremes give the largest zigzag codes, and the non-zero last parameter makes the
  // stream end in a value instead of a run.
  params[1] = INT32_MIN;
  params[2] = INT32_MAX;
  params.back() = -1;
  return params;
}

void write_bytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string read_bytes(const std::string& path) { return file_text(path); }

TEST(CompactWeights, RoundTripKeepsEveryParameter) {
  TempDir dir;
  const std::vector<int32_t> params = sparse_parameters();
  std::string error;
  ASSERT_TRUE(write_compact_weights(dir.file("w.mrw").c_str(), params, &error)) << error;
  std::vector<int32_t> back;
  ASSERT_TRUE(read_compact_weights(dir.file("w.mrw").c_str(), &back, &error)) << error;
  EXPECT_EQ(back, params);
}

TEST(CompactWeights, DamagedFilesAreRefusedAndLeaveTheOutputAlone) {
  TempDir dir;
  std::string error;
  ASSERT_TRUE(write_compact_weights(dir.file("w.mrw").c_str(), sparse_parameters(), &error));
  const std::string good = read_bytes(dir.file("w.mrw"));
  std::string wrong_layout = good;
  // Offset 12 follows the 8 magic bytes and the 4-byte group count; flipping the lowest bit
  // changes the size by one.
  wrong_layout[12] ^= 1;  // the first group's size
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
  };
  for (const auto& c : cases) {
    write_bytes(dir.file("bad.mrw"), c.bytes);
    std::vector<int32_t> out = {42};
    EXPECT_FALSE(read_compact_weights(dir.file("bad.mrw").c_str(), &out, &error)) << c.name;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.name << ": " << error;
    EXPECT_EQ(out, std::vector<int32_t>{42}) << c.name;
  }
  // A null output is acceptable here because reading fails before anything is parsed.
  EXPECT_FALSE(read_compact_weights(dir.file("missing.mrw").c_str(), nullptr, &error));
}

TEST(CompactWeights, QuantisingRoundsFactorsAndWholePieceValues) {
  init_factor_layout();
  std::vector<float> params(static_cast<size_t>(factor_layout().size()), 0.0f);
  // An exact half rounds away from zero, so 2.5 gives 3 and not the even 2.
  params[1] = 2.5f;
  params[2] = -2.4f;
  params[static_cast<size_t>(piece_value_factor(0))] = 32 * 87.6f;
  const std::vector<int32_t> q = quantise_parameters(params);
  EXPECT_EQ(q[1], 3);
  EXPECT_EQ(q[2], -2);
  EXPECT_EQ(q[static_cast<size_t>(piece_value_factor(0))], 32 * 88);
}
}  // namespace
