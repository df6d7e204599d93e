// learn-shards as a user runs it: a shard packed from labelled games in,
// compact weights out; what it cannot use is refused before any work.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"
#include "tests/support/tool_run.h"
#include "eval/compact_weights.h"
#include "eval/factors.h"

TEST(LearnShards, TrainsFromAShardAndRefusesWhatItCannotUse) {
  TempDir dir;
  const std::string shard = dir.file("sample.shard");
  ASSERT_EQ(run_tools(dir, "pack-positions " + shard + " " MURAVO_SOURCE_DIR "/tests/data/labelled-sample.txt").status, 0);

  const ToolRun run = run_tools(dir, "learn-shards " + shard + " --out " + dir.file("w.mrw") +
                                         " --epochs 1 --batch 256 --k 900 --holdout-every 5 --threads 1" +
                                         " --csv " + dir.file("losses.csv"));
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string csv = file_text(dir.file("losses.csv"));
  EXPECT_EQ(csv.rfind("epoch,train_loss,held_out_loss,seconds,records_per_second\n1,0.", 0), 0u) << csv;
  EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 2) << csv;
  EXPECT_NE(run.out.find("held-out: "), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("epoch 1: train "), std::string::npos) << run.out;
  std::vector<int32_t> params;
  std::string error;
  EXPECT_TRUE(read_compact_weights(dir.file("w.mrw").c_str(), &params, &error)) << error;

  // A group switched off stays at its start; the king pairs learn otherwise.
  const auto king_pairs_learnt = [&](const std::string& path) {
    std::vector<int32_t> p;
    std::string e;
    EXPECT_TRUE(read_compact_weights(path.c_str(), &p, &e)) << e;
    const FactorLayout& layout = factor_layout();
    return std::count_if(p.begin() + layout.group_begin[GROUP_KING_PAIR],
                         p.begin() + layout.group_begin[GROUP_KING_PAIR + 1], [](int32_t v) { return v != 0; });
  };
  EXPECT_GT(king_pairs_learnt(dir.file("w.mrw")), 100);
  ASSERT_EQ(run_tools(dir, "learn-shards " + shard + " --out " + dir.file("off.mrw") +
                               " --epochs 1 --batch 256 --k 900 --holdout-every 5 --threads 1 --off king-pair")
                .status,
            0);
  EXPECT_EQ(king_pairs_learnt(dir.file("off.mrw")), 0);

  // A checkpointed run that is run again goes on after its last epoch (here:
  // nothing left) to the same weights; other settings do not take it up.
  const std::string args = "learn-shards " + shard + " --epochs 1 --batch 256 --k 900 --holdout-every 5" +
                           " --checkpoint " + dir.file("run.ckpt") + " --out ";
  ASSERT_EQ(run_tools(dir, args + dir.file("c1.mrw")).status, 0);
  const ToolRun again = run_tools(dir, args + dir.file("c2.mrw"));
  ASSERT_EQ(again.status, 0) << again.err;
  EXPECT_NE(again.out.find("resumed from"), std::string::npos) << again.out;
  EXPECT_EQ(again.out.find("epoch 1: train"), std::string::npos) << again.out;
  EXPECT_EQ(file_text(dir.file("c2.mrw")), file_text(dir.file("c1.mrw")));
  EXPECT_EQ(file_text(dir.file("c1.mrw")), file_text(dir.file("w.mrw")));  // checkpoints change nothing
  EXPECT_EQ(run_tools(dir, args + dir.file("c3.mrw") + " --seed 9").status, 1);

  // Weights measured on games held out whole (independent games): no training, K given.
  const ToolRun measured = run_tools(dir, "learn-shards " + shard + " --init " + dir.file("w.mrw") +
                                              " --epochs 0 --holdout-every 1 --k 900 --out " + dir.file("m.mrw"));
  ASSERT_EQ(measured.status, 0) << measured.err;
  EXPECT_NE(measured.out.find("loss: constant 0.69315"), std::string::npos) << measured.out;
  EXPECT_EQ(file_text(dir.file("m.mrw")), file_text(dir.file("w.mrw")));

  std::ofstream(dir.file("not-a-shard")) << "some text\n";
  const struct {
    std::string args;
    int status;
  } cases[] = {
      {"learn-shards --out x.mrw", 2},
      {"learn-shards " + shard, 2},
      {"learn-shards " + shard + " --out x.mrw --epochs -1", 2},
      {"learn-shards " + shard + " --out x.mrw --window-blocks 0", 2},
      {"learn-shards " + shard + " --out x.mrw --frob 1", 2},
      {"learn-shards " + shard + " --out x.mrw --off knight", 2},
      {"learn-shards " + shard + " --out x.mrw --l2-pair -1", 2},
      {"learn-shards " + shard + " --out x.mrw --epochs 0 --holdout-every 1", 1},  // nothing to fit K on
      {"learn-shards " + shard + " --out x.mrw --epochs 1 --holdout-every 1 --k 900", 1},  // nothing to train
      {"learn-shards " + dir.file("missing.shard") + " --out x.mrw", 1},
      {"learn-shards " + dir.file("not-a-shard") + " --out x.mrw", 1},
  };
  for (const auto& c : cases) EXPECT_EQ(run_tools(dir, c.args).status, c.status) << c.args;
}
