/*
 * Writes small shards to a temporary directory and checks what is streamed, read and trained from
 * them. The stream tests use records that are only numbers, so an epoch's order can be compared as
 * lists of integers; the training tests pack real sample games, because training needs positions.
 * Results are compared exactly, weights included, across file splits, thread counts, rank counts
 * and a stop and resume. The helpers go through PositionShardWriter, so a shard must be closed
 * before a ShardSet can open it.
 */
#include "tools/learn/shard_stream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <numeric>

#include "movegen/geometry.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_keys.h"
#include "tools/learn/test_records.h"
#include "tools/learn/labelled_games.h"
#include "tools/learn/position_shard.h"
#include "tools/learn/stream_trainer.h"

namespace {
// Records that carry their own index in their first 8 bytes: the stream's
// order is read back from them. The stream never unpacks a record.
PackedPosition numbered(uint64_t i) {
  // The braces zero the 32 bytes after the index, so two records with the same number are equal
  // byte for byte.
  PackedPosition p{};
  std::memcpy(p.bytes, &i, sizeof i);
  return p;
}
uint64_t number_of(const PackedPosition& p) {
  uint64_t i = 0;
  std::memcpy(&i, p.bytes, sizeof i);
  return i;
}

// Writes records [first, first + count) of `all` as the shard `name` in `dir`.
std::string write_shard(const TempDir& dir, const std::string& name, const std::vector<PackedPosition>& all,
                        size_t first, size_t count) {
  // EXPECT is used because gtest's ASSERT needs a function returning void. After a failure the
  // path is still returned, and the caller's open then reports it. The file stands under this path
  // only once close() has written the count and renamed it.
  const std::string path = dir.file(name);
  PositionShardWriter w;
  std::string error;
  EXPECT_TRUE(w.open(path.c_str(), &error)) << error;
  for (size_t i = first; i < first + count; ++i) EXPECT_TRUE(w.write(all[i], &error)) << error;
  EXPECT_TRUE(w.close(&error)) << error;
  return path;
}

// The whole epoch as this rank sees it: one vector of record numbers per batch.
std::vector<std::vector<uint64_t>> epoch_batches(const ShardSet& set, const StreamOrder& order, int epoch,
                                                 int rank = 0, int ranks = 1) {
  BatchStream stream(set, order, epoch, rank, ranks);
  std::vector<std::vector<uint64_t>> batches;
  std::vector<PackedPosition> mine;
  std::string error;
  // next() returns false both after the last batch and on a read failure. Only the error text
  // tells them apart, so it is checked after the loop, along with the number of batches.
  while (stream.next(&mine, &error)) {
    batches.emplace_back();
    for (const PackedPosition& p : mine) batches.back().push_back(number_of(p));
  }
  EXPECT_EQ(error, "");
  EXPECT_EQ(batches.size(), stream.batches());
  return batches;
}

// Drops the batch borders, so that comparing two results tests the order of the records alone.
std::vector<uint64_t> flat(const std::vector<std::vector<uint64_t>>& batches) {
  std::vector<uint64_t> all;
  for (const auto& b : batches) all.insert(all.end(), b.begin(), b.end());
  return all;
}

// The sample games as packed records, game by game.
std::vector<PackedPosition> sample_records() {
  // Packing tests each position for legality, which needs the geometry, so this comes before the
  // games are read.
  init_geometry();
  use_default_test_keys();
  std::ifstream in(MURAVO_SOURCE_DIR "/tests/data/labelled-sample.txt");
  return pack_labelled_games(in);
}
}  // namespace

// Every record comes once per epoch, in an order that the seed and the epoch
// fix and the split into files does not change; each rank's parts of a batch,
// put together in rank order, are the batch.
TEST(BatchStream, EachRecordOncePerEpochInAFixedOrderWhateverTheFilesAndRanks) {
  constexpr size_t N = 1000;
  std::vector<PackedPosition> all;
  for (uint64_t i = 0; i < N; ++i) all.push_back(numbered(i));
  TempDir dir;
  ShardSet whole, split;
  std::string error;
  ASSERT_TRUE(whole.open({write_shard(dir, "whole", all, 0, N)}, &error)) << error;
  // The file borders fall inside blocks. With blocks of 16, block 6 holds records 96 to 111: four
  // from "a", the single one of "b" and eleven from "c".
  ASSERT_TRUE(split.open({write_shard(dir, "a", all, 0, 100), write_shard(dir, "b", all, 100, 1),
                          write_shard(dir, "c", all, 101, N - 101)},
                         &error))
      << error;
  ASSERT_EQ(split.size(), N);

  // The numbers are batch, block, window_blocks and seed. The first window holds 16 x 8 = 128
  // records, two batches of 50 and part of a third. The second holds 16, so a batch draws on
  // several windows. In the third, 1000 = 20 x 48 + 40, so one block has only 40 records, wherever
  // the shuffle puts it.
  const struct {
    const char* name;
    StreamOrder order;
  } orders[] = {
      {"windows of several batches", {50, 16, 8, 1}},
      {"a window smaller than a batch", {50, 16, 1, 1}},
      {"a last block cut short", {64, 48, 2, 7}},
  };
  std::vector<uint64_t> identity(N);
  std::iota(identity.begin(), identity.end(), 0);
  for (const auto& c : orders) {
    const auto e0 = epoch_batches(whole, c.order, 0);
    ASSERT_EQ(e0.size(), (N + c.order.batch - 1) / c.order.batch) << c.name;
    // The last batch is left out because it may be short: with batches of 64 there are 15 full
    // ones and then 40 records.
    for (size_t b = 0; b + 1 < e0.size(); ++b) EXPECT_EQ(e0[b].size(), static_cast<size_t>(c.order.batch)) << c.name;
    std::vector<uint64_t> seen = flat(e0);
    // This must come before the sort: first the order differs from the file order, then the sorted
    // numbers show that no record is missing or repeated.
    EXPECT_NE(seen, identity) << c.name;
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, identity) << c.name;

    EXPECT_EQ(epoch_batches(split, c.order, 0), e0) << c.name;
    EXPECT_EQ(epoch_batches(whole, c.order, 0), e0) << c.name;
    EXPECT_NE(flat(epoch_batches(whole, c.order, 1)), flat(e0)) << c.name;
    StreamOrder reseeded = c.order;
    reseeded.seed += 1;
    EXPECT_NE(flat(epoch_batches(whole, reseeded, 0)), flat(e0)) << c.name;

    // Batches of 50 do not divide by 3, so the parts are unequal. Reading from the split files
    // while e0 came from the whole one tests ranks and file borders together.
    for (int ranks : {2, 3}) {
      std::vector<std::vector<std::vector<uint64_t>>> parts;
      for (int r = 0; r < ranks; ++r) parts.push_back(epoch_batches(split, c.order, 0, r, ranks));
      for (size_t b = 0; b < e0.size(); ++b) {
        std::vector<uint64_t> joined;
        for (int r = 0; r < ranks; ++r) {
          // Guards the index b below, should a rank see fewer batches than the whole stream.
          ASSERT_EQ(parts[r].size(), e0.size()) << c.name;
          joined.insert(joined.end(), parts[r][b].begin(), parts[r][b].end());
        }
        EXPECT_EQ(joined, e0[b]) << c.name << ", " << ranks << " ranks, batch " << b;
      }
    }
  }
}

TEST(ShardSet, ReadsAcrossFilesAndRefusesWhatIsNotThere) {
  std::vector<PackedPosition> all;
  for (uint64_t i = 0; i < 30; ++i) all.push_back(numbered(i));
  TempDir dir;
  const std::vector<std::string> paths = {write_shard(dir, "r1", all, 0, 10), write_shard(dir, "r2", all, 10, 1),
                                          write_shard(dir, "r3", all, 11, 19)};
  ShardSet set;
  std::string error;
  ASSERT_TRUE(set.open(paths, &error)) << error;
  PackedPosition got[30];
  // Records 8 to 13 touch all three files: two from r1, one from r2 and three from r3.
  ASSERT_TRUE(set.read(8, 6, got, &error)) << error;
  for (int i = 0; i < 6; ++i) EXPECT_EQ(number_of(got[i]), 8u + i);
  ASSERT_TRUE(set.read(0, 30, got, &error)) << error;
  EXPECT_EQ(number_of(got[29]), 29u);
  // 25 + 6 = 31 is one more than the 30 records there are.
  EXPECT_FALSE(set.read(25, 6, got, &error));

  // The temporary stream closes at the end of the statement, so the byte is in the file before
  // open() measures it. The shard is then 65 bytes long where its header and one record make 64.
  std::ofstream(paths[1], std::ios::app) << "x";  // a shard longer than its count
  EXPECT_FALSE(set.open(paths, &error));
  EXPECT_NE(error.find(paths[1]), std::string::npos) << error;
}

// Streaming training fits (the held-out loss falls below material alone's),
// repeats exactly for a seed, and depends neither on the split into files nor
// on the threads, nor on how many ranks share the batches: the gradients are
// summed exactly. Held-out games stay out of training.
TEST(StreamTrainer, SameWeightsForAnyFilesThreadsAndRanks) {
  const std::vector<PackedPosition> records = sample_records();
  // Also keeps records.size() - 777 below from wrapping round.
  ASSERT_GT(records.size(), 2000u);
  init_factor_layout();
  TempDir dir;
  const std::vector<std::string> whole = {write_shard(dir, "whole", records, 0, records.size())};
  const std::vector<std::string> split = {write_shard(dir, "a", records, 0, 777),
                                          write_shard(dir, "b", records, 777, records.size() - 777)};
  TrainOptions o;
  o.epochs = 1;
  o.batch = 256;
  o.k = 900;
  // Rounded up, since a short last batch is a step too, and counted over all records, held-out
  // ones included. The check of step() after the loop relies on this.
  const int64_t steps = static_cast<int64_t>((records.size() + o.batch - 1) / o.batch) * o.epochs;
  // Ranks of one group, stepped together; their gradients are added as the
  // group's sum would add them.
  const auto run = [&](const std::vector<std::string>& files, int threads, int ranks, HeldOutLosses* losses) {
    // Declared before the steppers, and so destroyed after them, because their data holds a
    // pointer to it.
    ShardSet shards;
    std::string error;
    EXPECT_TRUE(shards.open(files, &error)) << error;
    StreamData d;
    d.shards = &shards;
    d.holdout_every = 5;
    d.window_blocks = 4;
    TrainOptions with = o;
    with.threads = threads;
    std::vector<std::unique_ptr<StreamStepper>> rank;
    std::vector<std::vector<float>> params;
    for (int r = 0; r < ranks; ++r) {
      rank.push_back(std::make_unique<StreamStepper>(d, with, steps, 3000, r, ranks));
      params.push_back(initial_parameters());
    }
    for (int e = 0; e < o.epochs; ++e) {
      for (auto& r : rank) r->begin_epoch(e);
      // Rank 0 decides when the epoch ends; the others must then have a batch whenever it has one.
      while (rank[0]->gather(&params[0], &error)) {
        for (int r = 1; r < ranks; ++r) EXPECT_TRUE(rank[r]->gather(&params[r], &error)) << error;
        // Each entry is summed over all ranks before any is overwritten: 5, -2 and 4 become 7 in
        // every rank. Integer sums do not depend on the order of adding, so the rank count leaves
        // no rounding behind.
        for (size_t i = 0; i < rank[0]->size(); ++i) {
          int64_t sum = 0;
          for (auto& r : rank) sum += r->gradient()[i];
          for (auto& r : rank) r->gradient()[i] = sum;
        }
        // Applied only after every rank has gathered with the old parameters. Each rank updates
        // its own copy, and the copies must stay identical.
        for (int r = 0; r < ranks; ++r) rank[r]->apply(&params[r]);
      }
      EXPECT_EQ(error, "");
    }
    EXPECT_EQ(rank[0]->step(), steps);
    for (int r = 1; r < ranks; ++r) EXPECT_EQ(params[r], params[0]) << "rank " << r;
    EXPECT_TRUE(held_out_losses(params[0], d, o, 0.5, losses, &error)) << error;
    return params[0];
  };
  HeldOutLosses first_losses, other_losses;
  const std::vector<float> first = run(whole, 1, 1, &first_losses);
  EXPECT_GT(first_losses.samples, 100);
  EXPECT_LT(first_losses.model, first_losses.material);
  // A plain repeat comes first, then the split, the threads, all three changed at once, and the
  // ranks alone. other_losses is passed to each run, so the comparison of losses after them
  // concerns the last one, with three ranks.
  EXPECT_EQ(run(whole, 1, 1, &other_losses), first);
  EXPECT_EQ(run(split, 1, 1, &other_losses), first);
  EXPECT_EQ(run(whole, 3, 1, &other_losses), first);
  EXPECT_EQ(run(split, 2, 2, &other_losses), first);
  EXPECT_EQ(run(whole, 1, 3, &other_losses), first);
  EXPECT_EQ(other_losses.model, first_losses.model);

  // Held-out records never reach a training batch.
  ShardSet shards;
  std::string error;
  ASSERT_TRUE(shards.open(whole, &error));
  StreamData d;
  d.shards = &shards;
  d.holdout_every = 5;
  TrainingSet train, held;
  LoadStats train_stats, held_stats;
  ASSERT_TRUE(read_sample_set(d, shards.size(), false, &train, &train_stats, &error)) << error;
  ASSERT_TRUE(read_sample_set(d, shards.size(), true, &held, &held_stats, &error)) << error;
  // A record lost, or taken by both reads, would upset this sum.
  EXPECT_EQ(train_stats.positions + held_stats.positions, static_cast<int64_t>(records.size()));
  EXPECT_EQ(train_stats.left_out, held_stats.positions);
  EXPECT_EQ(held.size(), static_cast<size_t>(first_losses.samples));
}

// A run stopped after an epoch and resumed from its checkpoint ends with the
// weights of a run that never stopped; a damaged checkpoint is refused.
TEST(StreamTrainer, ResumesFromACheckpointToTheSameWeights) {
  const std::vector<PackedPosition> records = sample_records();
  init_factor_layout();
  TempDir dir;
  ShardSet shards;
  std::string error;
  ASSERT_TRUE(shards.open({write_shard(dir, "all", records, 0, records.size())}, &error)) << error;
  StreamData d;
  d.shards = &shards;
  d.window_blocks = 4;
  TrainOptions o;
  o.epochs = 2;
  o.batch = 512;
  o.k = 900;
  o.threads = 2;
  const int64_t steps = static_cast<int64_t>((records.size() + o.batch - 1) / o.batch) * o.epochs;
  double loss = 0;
  const auto nothing = [](uint64_t, uint64_t) {};

  std::vector<float> straight = initial_parameters();
  StreamStepper one(d, o, steps, 3000);
  for (int e = 0; e < 2; ++e) ASSERT_TRUE(train_stream_epoch(one, &straight, e, RankGroup{}, &loss, nothing, &error));

  std::vector<float> params = initial_parameters();
  {
    // The block ends this stepper's life, so the resumed one can take its state only from the
    // file.
    StreamStepper before(d, o, steps, 3000);
    ASSERT_TRUE(train_stream_epoch(before, &params, 0, RankGroup{}, &loss, nothing, &error)) << error;
    const StreamCheckpoint c{1, before.step(), "settings", params, before.first_moment(), before.second_moment()};
    ASSERT_TRUE(write_stream_checkpoint(dir.file("run.ckpt"), c, &error)) << error;
  }
  StreamCheckpoint c;
  ASSERT_TRUE(read_stream_checkpoint(dir.file("run.ckpt"), &c, &error)) << error;
  EXPECT_EQ(c.epochs_done, 1);
  EXPECT_EQ(c.settings, "settings");
  // Given the step count of both epochs, like the run that never stopped, not the steps that
  // remain.
  StreamStepper after(d, o, steps, 3000);
  // Both moments, the step and the parameters must be restored before training goes on. The epoch
  // passed is 1, not 0, since the epoch number fixes the order of the records.
  after.first_moment() = c.m;
  after.second_moment() = c.v;
  after.set_step(c.step);
  params = c.params;
  ASSERT_TRUE(train_stream_epoch(after, &params, 1, RankGroup{}, &loss, nothing, &error)) << error;
  EXPECT_EQ(params, straight);

  const std::string bytes = file_text(dir.file("run.ckpt"));
  // The last length is one byte short of the full file, so even the smallest cut must be noticed.
  for (const size_t keep : {size_t{7}, size_t{30}, bytes.size() - 1}) {
    std::ofstream(dir.file("cut.ckpt"), std::ios::binary) << bytes.substr(0, keep);
    EXPECT_FALSE(read_stream_checkpoint(dir.file("cut.ckpt"), &c, &error)) << keep;
  }
  // One byte too many is refused as well, so a reader that merely stops after the last field would
  // fail here.
  std::ofstream(dir.file("long.ckpt"), std::ios::binary) << bytes << 'x';
  EXPECT_FALSE(read_stream_checkpoint(dir.file("long.ckpt"), &c, &error));
}
