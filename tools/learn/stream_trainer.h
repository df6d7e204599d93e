// Training from position shards of any size: batches are streamed (see
// shard_stream.h) and turned into samples as they come, so memory holds one
// window of records and one batch of samples, never the whole data.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tools/learn/load_training_data.h"
#include "tools/learn/shard_stream.h"
#include "tools/learn/trainer.h"

struct StreamData {
  const ShardSet* shards = nullptr;
  SkipRules rules;
  int holdout_every = 20;  // games with game % N == 0 are held out, never trained on (0: none)
  bool use_results = true;
  int window_blocks = StreamOrder{}.window_blocks;
};

// The samples of the first `records` records of the sequence (the training
// part, or the held-out one), for fitting K and the constant prediction.
bool read_sample_set(const StreamData& d, uint64_t records, bool held_out, TrainingSet* set, LoadStats* stats,
                     std::string* error);

struct HeldOutLosses {
  int64_t samples = 0;
  double model = 0, constant = 0, material = 0, labels = 0;
};

// The losses over every held-out sample, read through once in file order:
// the model's, a constant prediction `constant_p`'s, material alone's and the
// labels' own.
bool held_out_losses(const std::vector<float>& params, const StreamData& d, const TrainOptions& o,
                     double constant_p, HeldOutLosses* out, std::string* error);

// One epoch of the training part in the stream order of (o.seed, epoch), one
// Adam step per batch of o.batch records (the samples the skip rules keep).
// total_steps sets the rate's decay (batches per epoch x epochs);
// train_size scales the L2 terms. progress(records done, records) is called
// after each batch. Returns false, with the reason, on a read failure;
// *train_loss is the epoch's mean training loss.
bool train_stream_epoch(std::vector<float>* params, std::vector<float>* m, std::vector<float>* v,
                        int64_t* step, int64_t total_steps, const StreamData& d, const TrainOptions& o,
                        int epoch, double train_size, double* train_loss,
                        const std::function<void(uint64_t, uint64_t)>& progress, std::string* error);
