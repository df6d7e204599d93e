#include "tools/learn/stream_trainer.h"

#include <algorithm>

#include "tools/learn/win_probability.h"

namespace {
constexpr uint64_t READ_RECORDS = 1 << 16;  // records read at once by the sequential passes
}  // namespace

bool read_sample_set(const StreamData& d, uint64_t records, bool held_out, TrainingSet* set, LoadStats* stats,
                     std::string* error) {
  std::vector<PackedPosition> buffer(READ_RECORDS);
  const uint64_t end = std::min(records, d.shards->size());
  for (uint64_t first = 0; first < end; first += READ_RECORDS) {
    const uint64_t n = std::min(READ_RECORDS, end - first);
    if (!d.shards->read(first, n, buffer.data(), error)) return false;
    for (uint64_t i = 0; i < n; ++i)
      if (!add_packed_sample(buffer[i], d.rules, d.holdout_every, held_out, d.use_results, set, stats, error))
        return false;
  }
  return true;
}

bool held_out_losses(const std::vector<float>& params, const StreamData& d, const TrainOptions& o,
                     double constant_p, HeldOutLosses* out, std::string* error) {
  *out = HeldOutLosses{};
  if (d.holdout_every <= 0) return true;
  std::vector<PackedPosition> buffer(READ_RECORDS);
  TrainingSet part;
  LoadStats stats;
  for (uint64_t first = 0; first < d.shards->size(); first += READ_RECORDS) {
    const uint64_t n = std::min(READ_RECORDS, d.shards->size() - first);
    if (!d.shards->read(first, n, buffer.data(), error)) return false;
    part.samples.clear();
    part.features.clear();
    for (uint64_t i = 0; i < n; ++i)
      if (!add_packed_sample(buffer[i], d.rules, d.holdout_every, true, d.use_results, &part, &stats, error))
        return false;
    const double k = static_cast<double>(part.size());
    out->model += mean_loss(params, part, o, o.threads) * k;
    out->constant += constant_loss(part, o, constant_p) * k;
    out->material += material_loss(part, o) * k;
    out->labels += label_loss(part, o) * k;
    out->samples += static_cast<int64_t>(part.size());
  }
  if (out->samples > 0) {
    const double n = static_cast<double>(out->samples);
    out->model /= n;
    out->constant /= n;
    out->material /= n;
    out->labels /= n;
  }
  return true;
}

bool train_stream_epoch(std::vector<float>* params, std::vector<float>* m, std::vector<float>* v,
                        int64_t* step, int64_t total_steps, const StreamData& d, const TrainOptions& o,
                        int epoch, double train_size, double* train_loss,
                        const std::function<void(uint64_t, uint64_t)>& progress, std::string* error) {
  StreamOrder order;
  order.batch = o.batch;
  order.seed = o.seed;
  order.window_blocks = d.window_blocks;
  BatchStream stream(*d.shards, order, epoch);
  std::vector<PackedPosition> records;
  TrainingSet batch;
  LoadStats stats;
  std::vector<std::vector<float>> grads;
  std::vector<double> losses;
  int64_t samples = 0;
  while (stream.next(&records, error)) {
    batch.samples.clear();
    batch.features.clear();
    for (const PackedPosition& r : records)
      if (!add_packed_sample(r, d.rules, d.holdout_every, false, d.use_results, &batch, &stats, error)) return false;
    samples += static_cast<int64_t>(batch.size());
    // A batch the skip rules emptied still counts as a step, so the decay
    // follows the stream and not the rules.
    train_step(params, m, v, step, total_steps, batch, nullptr, batch.size(), o, train_size, &grads, &losses);
    progress(stream.records_done(), d.shards->size());
  }
  if (!error->empty()) return false;
  double total = 0;
  for (double x : losses) total += x;
  *train_loss = samples ? total / static_cast<double>(samples) : 0;
  return true;
}
