// Training from position shards of any size: batches are streamed (see
// shard_stream.h) and turned into samples as they come, so memory holds one
// window of records and one batch of samples, never the whole data.
//
// The gradient of a batch is summed in fixed point (each sample's share
// rounded to 2^-32 of a unit, then added as integers), so the sum is exact and
// does not depend on how the batch is split among threads or ranks: 1 rank or
// R ranks (each taking its part of every global batch and adding the others'
// integer sums), with any thread count, end with the same parameters bit for
// bit.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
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

// The ranks of a data-parallel run and how they add up their numbers; one
// rank and no communication by default.
struct RankGroup {
  int rank = 0, ranks = 1;
  // Replaces values[0..n) on every rank by their sums over the ranks.
  std::function<void(int64_t* values, size_t n)> sum_integers = [](int64_t*, size_t) {};
  std::function<void(double* values, size_t n)> sum_doubles = [](double*, size_t) {};
};

// The samples of the first `records` records of the sequence (the training
// part, or the held-out one), for fitting K and the constant prediction.
bool read_sample_set(const StreamData& d, uint64_t records, bool held_out, TrainingSet* set, LoadStats* stats,
                     std::string* error);

struct HeldOutLosses {
  int64_t samples = 0;
  double model = 0, constant = 0, material = 0, labels = 0;
};

// The losses over every held-out sample (each rank reads its share of the
// data and the sums are added over the group): the model's, a constant
// prediction `constant_p`'s, material alone's and the labels' own.
bool held_out_losses(const std::vector<float>& params, const StreamData& d, const TrainOptions& o,
                     double constant_p, HeldOutLosses* out, std::string* error,
                     const RankGroup& group = RankGroup{});

// One rank's side of streamed training, a step at a time: gather() reads
// this rank's part of the next global batch and sums its gradient, the group
// adds the gradients up, apply() takes the Adam step with the total. Every
// rank applies the same total to the same parameters, so they stay equal.
class StreamStepper {
 public:
  // total_steps sets the rate's decay (batches per epoch x epochs);
  // train_size scales the L2 terms (training samples per epoch).
  StreamStepper(const StreamData& d, const TrainOptions& o, int64_t total_steps, double train_size, int rank = 0,
                int ranks = 1);
  void begin_epoch(int epoch);
  // False at the end of the epoch, or on a read failure (reason in `error`).
  bool gather(std::vector<float>* params, std::string* error);
  // This rank's gradient in units of 2^-32, to be summed over the ranks in place.
  int64_t* gradient() { return sum_.data(); }
  size_t size() const { return sum_.size(); }
  void apply(std::vector<float>* params);

  double loss() const { return loss_; }         // of this rank's samples, this epoch
  int64_t samples() const { return samples_; }  // this rank's samples, this epoch
  uint64_t records_done() const;                // of the epoch, by all ranks
  uint64_t records() const { return d_.shards->size(); }
  int64_t step() const { return step_; }
  const TrainOptions& options() const { return o_; }
  // The optimiser's state, for a checkpoint.
  std::vector<float>& first_moment() { return m_; }
  std::vector<float>& second_moment() { return v_; }
  void set_step(int64_t step) { step_ = step; }

 private:
  const StreamData& d_;
  TrainOptions o_;
  int64_t total_steps_;
  double train_size_;
  int rank_, ranks_;
  std::unique_ptr<BatchStream> stream_;
  std::vector<PackedPosition> records_;
  TrainingSet batch_;
  LoadStats stats_;
  std::vector<std::vector<int64_t>> parts_;  // per thread
  std::vector<int64_t> sum_;
  std::vector<float> m_, v_;
  int64_t step_ = 0;
  double loss_ = 0;
  int64_t samples_ = 0;
};

// One epoch of the training part for the whole group: gather, sum, apply
// until the stream ends. progress(records done, records) after each batch.
// *train_loss is the epoch's mean training loss over the group.
bool train_stream_epoch(StreamStepper& stepper, std::vector<float>* params, int epoch, const RankGroup& group,
                        double* train_loss, const std::function<void(uint64_t, uint64_t)>& progress,
                        std::string* error);

// What a run has done after its last whole epoch, so that a stopped run goes
// on from there with the same result as one that never stopped.
struct StreamCheckpoint {
  int epochs_done = 0;
  int64_t step = 0;
  std::string settings;  // what the steps depend on, as text: a run with others must not resume
  std::vector<float> params, m, v;
};

// Writes through a temporary file renamed into place. False with the reason.
bool write_stream_checkpoint(const std::string& path, const StreamCheckpoint& c, std::string* error);
// False with the reason when the file cannot be read or is no whole checkpoint.
bool read_stream_checkpoint(const std::string& path, StreamCheckpoint* c, std::string* error);
