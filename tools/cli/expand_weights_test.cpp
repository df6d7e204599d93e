// expand-weights and the stage file: weights with stage terms give stage.txt
// beside fv.bin, recorded and checked with the other sums; weights without
// them leave no stage file behind, not even an old one.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "eval/compact_weights.h"
#include "eval/expand_weights.h"
#include "eval/factors.h"
#include "eval/stage.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tool_run.h"

namespace {
namespace fs = std::filesystem;

TEST(ExpandWeightsSlow, WritesChecksAndRemovesTheStageFile) {
  TempDir dir;
  const std::string shipped = MURAVO_SOURCE_DIR "/data/learned-weights.mrw";
  std::vector<int32_t> params;
  std::string error;
  ASSERT_TRUE(read_compact_weights(shipped.c_str(), &params, &error)) << error;
  params[static_cast<size_t>(side_to_move_factor(0))] = 320;
  params[static_cast<size_t>(stage_factor(0))] = -40;
  ASSERT_TRUE(write_compact_weights(dir.file("staged.mrw").c_str(), params, &error)) << error;
  const std::string expand = "expand-weights " + dir.file("fv.bin") + " --sums " + dir.file("sums");

  ToolRun r = run_tools(dir, expand + " --weights " + dir.file("staged.mrw") + " --record");
  ASSERT_EQ(r.status, 0) << r.err;
  StageTerms terms;
  ASSERT_TRUE(parse_stage_text(file_text(dir.file(STAGE_FILE)), &terms, &error)) << error;
  EXPECT_EQ(terms.tempo, 320);
  EXPECT_EQ(terms.late[0], -40);
  EXPECT_NE(file_text(dir.file("sums")).find(std::string("  ") + STAGE_FILE), std::string::npos);
  // The recorded sums hold for the same weights, and not for other stage terms.
  r = run_tools(dir, expand + " --weights " + dir.file("staged.mrw"));
  EXPECT_EQ(r.status, 0) << r.err;
  params[static_cast<size_t>(side_to_move_factor(0))] = 321;
  ASSERT_TRUE(write_compact_weights(dir.file("other.mrw").c_str(), params, &error)) << error;
  r = run_tools(dir, expand + " --weights " + dir.file("other.mrw"));
  EXPECT_NE(r.status, 0);
  EXPECT_FALSE(fs::exists(dir.file(STAGE_FILE)));

  // Weights without stage terms: an old stage file goes.
  const FactorLayout& layout = factor_layout();
  std::fill(params.begin() + layout.group_begin[GROUP_STAGE], params.begin() + layout.group_begin[GROUP_COUNT], 0);
  ASSERT_TRUE(write_compact_weights(dir.file("plain.mrw").c_str(), params, &error)) << error;
  std::ofstream(dir.file(STAGE_FILE)) << file_text(dir.file("sums"));
  r = run_tools(dir, expand + " --weights " + dir.file("plain.mrw") + " --record");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_FALSE(fs::exists(dir.file(STAGE_FILE)));
  EXPECT_EQ(file_text(dir.file("sums")).find(STAGE_FILE), std::string::npos);
}
}  // namespace
