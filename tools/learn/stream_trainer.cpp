/*
 * Turns packed records into samples batch by batch and fits the factor parameters with Adam, with
 * the work split over threads and ranks. For each batch, train_stream_epoch calls gather, which
 * leaves this rank's integer gradient in the stepper, has the group replace it with the total,
 * then calls apply, which reads that total. Adam's moments and step number live in the stepper and
 * carry over from epoch to epoch, while the loss and sample counts restart. The sequential passes
 * and the checkpoint functions stand apart from that loop.
 */
#include "tools/learn/stream_trainer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "files/little_endian.h"
#include "tools/learn/model.h"
#include "tools/learn/run_parallel.h"
#include "tools/learn/win_probability.h"

namespace {
constexpr uint64_t READ_RECORDS = 1 << 16;  // records read at once by the sequential passes
// The integer sums have 63 bits for their size, so one parameter's total over a global batch has
// to stay below 2^31 units. A sample adds at most its coefficient, since |p - target| <= 1.
constexpr double FIXED_ONE = 4294967296.0;  // 2^32: a gradient unit in fixed point


// A sample's share q x c of a gradient in fixed point. Most coefficients are
// whole (+-1, piece counts) and multiply exactly; a stage coefficient is a
// multiple of 1/STAGE_FULL, whose product is rounded, the same on every rank.
inline int64_t fixed_share(int64_t q, float c) {
  // The cast drops the fraction, so only a whole coefficient compares equal: c = -2 gives q * -2
  // in pure integers, while c = 0.25 truncates to 0 and takes the rounded product.
  const int64_t whole = static_cast<int64_t>(c);
  return static_cast<float>(whole) == c ? q * whole : std::llround(static_cast<double>(q) * c);
}

// Part t runs from part_begin(t) to part_begin(t + 1), so neighbouring parts share a bound and
// nothing is skipped or taken twice. With n = 10 and 4 parts the bounds are 0, 2, 5, 7, 10; with n
// below parts some parts are empty.
size_t part_begin(size_t n, int parts, int t) { return n * static_cast<size_t>(t) / static_cast<size_t>(parts); }

constexpr char CHECKPOINT_MAGIC[8] = {'M', 'R', 'V', 'C', 'K', 'P', 'T', '1'};

void put(std::string& out, uint64_t v, int bytes) {
  uint8_t b[8];
  write_le(b, v, bytes);
  out.append(reinterpret_cast<const char*>(b), static_cast<size_t>(bytes));
}

// Stores the bit patterns, so a resumed run gets exactly the same values. No length is written
// here; the reader has to know the count.
void put_floats(std::string& out, const std::vector<float>& values) {
  for (float x : values) {
    uint32_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    put(out, bits, 4);
  }
}

// Reads from a byte string, refusing to go past its end.
struct Cursor {
  const std::string& text;
  size_t at = 0;
  bool take(int bytes, uint64_t* v) {
    // `at` never passes text.size(), so this unsigned subtraction cannot wrap.
    if (text.size() - at < static_cast<size_t>(bytes)) return false;
    *v = read_le(reinterpret_cast<const uint8_t*>(text.data() + at), bytes);
    at += static_cast<size_t>(bytes);
    return true;
  }
  bool floats(size_t n, std::vector<float>* out) {
    // Dividing the bytes left, instead of multiplying n by 4, keeps a huge count from overflowing,
    // and testing before the resize keeps a damaged file from asking for that much memory. It also
    // means the take() calls below cannot fail.
    if ((text.size() - at) / 4 < n) return false;
    out->resize(n);
    for (size_t i = 0; i < n; ++i) {
      uint64_t bits = 0;
      take(4, &bits);
      const uint32_t b = static_cast<uint32_t>(bits);
      std::memcpy(&(*out)[i], &b, sizeof b);
    }
    return true;
  }
};
}  // namespace

bool write_stream_checkpoint(const std::string& path, const StreamCheckpoint& c, std::string* error) {
  std::string out(CHECKPOINT_MAGIC, sizeof CHECKPOINT_MAGIC);
  put(out, static_cast<uint64_t>(c.epochs_done), 4);
  put(out, static_cast<uint64_t>(c.step), 8);
  put(out, c.settings.size(), 4);
  out += c.settings;
  // One count serves all three arrays, so m and v must be as long as params or the file will not
  // read back.
  put(out, c.params.size(), 8);
  put_floats(out, c.params);
  put_floats(out, c.m);
  put_floats(out, c.v);
  const std::string temporary = path + ".tmp";
  {
    // The inner scope closes the file before it is renamed. An earlier failed write leaves the
    // stream in a failed state, so testing after flush() covers both.
    std::ofstream f(temporary, std::ios::binary);
    f.write(out.data(), static_cast<std::streamsize>(out.size()));
    if (!f.flush()) {
      *error = "cannot write " + temporary;
      return false;
    }
  }
  std::error_code ec;
  std::filesystem::rename(temporary, path, ec);
  if (ec) {
    *error = "cannot rename " + temporary + " to " + path + ": " + ec.message();
    return false;
  }
  return true;
}

// Fields are filled as they are parsed, so after a false return *c may be partly overwritten and
// should not be used.
bool read_stream_checkpoint(const std::string& path, StreamCheckpoint* c, std::string* error) {
  std::ifstream f(path, std::ios::binary);
  if (!f) {
    *error = "cannot open " + path;
    return false;
  }
  const std::string text((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  Cursor in{text};
  uint64_t epochs = 0, step = 0, settings = 0, count = 0;
  bool ok = text.compare(0, sizeof CHECKPOINT_MAGIC, CHECKPOINT_MAGIC, sizeof CHECKPOINT_MAGIC) == 0;
  if (ok) {
    in.at = sizeof CHECKPOINT_MAGIC;
    ok = in.take(4, &epochs) && in.take(8, &step) && in.take(4, &settings) && text.size() - in.at >= settings;
  }
  if (!ok) {
    *error = path + ": not a training checkpoint, or cut short";
    return false;
  }
  c->settings = text.substr(in.at, settings);
  in.at += settings;
  // The data must end exactly after the third array; trailing bytes are refused just like missing
  // ones.
  if (!in.take(8, &count) || !in.floats(count, &c->params) || !in.floats(count, &c->m) ||
      !in.floats(count, &c->v) || in.at != text.size()) {
    *error = path + ": the checkpoint is cut short or too long";
    return false;
  }
  c->epochs_done = static_cast<int>(epochs);
  c->step = static_cast<int64_t>(step);
  return true;
}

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
                     double constant_p, HeldOutLosses* out, std::string* error, const RankGroup& group) {
  *out = HeldOutLosses{};
  // A rank that returns here takes no part in the sums below, so holdout_every has to be the same
  // on all ranks.
  if (d.holdout_every <= 0) return true;
  std::vector<PackedPosition> buffer(READ_RECORDS);
  TrainingSet part;
  LoadStats stats;
  double sums[5] = {};  // samples, model, constant, material, labels
  bool ok = true;
  uint64_t chunk = 0;
  for (uint64_t first = 0; ok && first < d.shards->size(); first += READ_RECORDS, ++chunk) {
    // Chunks are dealt out in turn: of 3 ranks, rank 1 reads chunks 1, 4, 7 and so on.
    if (static_cast<int>(chunk % static_cast<uint64_t>(group.ranks)) != group.rank) continue;
    const uint64_t n = std::min(READ_RECORDS, d.shards->size() - first);
    ok = d.shards->read(first, n, buffer.data(), error);
    part.samples.clear();
    part.features.clear();
    for (uint64_t i = 0; ok && i < n; ++i)
      ok = add_packed_sample(buffer[i], d.rules, d.holdout_every, true, d.use_results, &part, &stats, error);
    if (!ok) break;
    const double k = static_cast<double>(part.size());
    // Means are turned back into sums by the chunk's sample count, so chunks and ranks of unequal
    // size weigh correctly in the final division.
    sums[0] += k;
    sums[1] += mean_loss(params, part, o, o.threads) * k;
    sums[2] += constant_loss(part, o, constant_p) * k;
    sums[3] += material_loss(part, o) * k;
    sums[4] += label_loss(part, o) * k;
  }
  int64_t failed = ok ? 0 : 1;
  // A rank that failed still joins both sums, since the others are making the same calls; only
  // then do all of them return false.
  group.sum_integers(&failed, 1);
  group.sum_doubles(sums, 5);
  if (failed > 0) {
    if (ok) *error = "another rank could not read the held-out positions";
    return false;
  }
  out->samples = static_cast<int64_t>(sums[0]);
  if (sums[0] > 0) {
    out->model = sums[1] / sums[0];
    out->constant = sums[2] / sums[0];
    out->material = sums[3] / sums[0];
    out->labels = sums[4] / sums[0];
  }
  return true;
}

// Keeps a reference to `d`, which must outlive the stepper, but its own copy of the options.
StreamStepper::StreamStepper(const StreamData& d, const TrainOptions& o, int64_t total_steps, double train_size,
                             int rank, int ranks)
    : d_(d), o_(o), total_steps_(total_steps), train_size_(train_size), rank_(rank), ranks_(ranks) {
  if (o_.threads < 1) o_.threads = 1;
  const size_t count = static_cast<size_t>(factor_layout().size());
  parts_.assign(static_cast<size_t>(o_.threads), std::vector<int64_t>(count, 0));
  sum_.assign(count, 0);
  m_.assign(count, 0.0f);
  v_.assign(count, 0.0f);
}

// Must run before the first gather(), which uses the stream created here.
void StreamStepper::begin_epoch(int epoch) {
  StreamOrder order;
  order.batch = o_.batch;
  order.seed = o_.seed;
  order.window_blocks = d_.window_blocks;
  stream_ = std::make_unique<BatchStream>(*d_.shards, order, epoch, rank_, ranks_);
  loss_ = 0;
  samples_ = 0;
}

uint64_t StreamStepper::records_done() const { return stream_ ? stream_->records_done() : 0; }

// A batch whose records yield no samples still returns true with a zero gradient, so this rank
// stays in step with the group.
bool StreamStepper::gather(std::vector<float>* params_in, std::string* error) {
  if (!stream_->next(&records_, error)) return false;
  batch_.samples.clear();
  batch_.features.clear();
  for (const PackedPosition& r : records_)
    if (!add_packed_sample(r, d_.rules, d_.holdout_every, false, d_.use_results, &batch_, &stats_, error)) return false;
  const float* params = params_in->data();
  const double ku = o_.k * UNITS_PER_CENTIPAWN;
  const int threads = o_.threads;
  const size_t len = batch_.size();
  std::vector<double> losses(static_cast<size_t>(threads), 0.0);
  // 1. Each thread's samples into its own integer buffer.
  run_parallel(threads, [&](int t) {
    int64_t* grad = parts_[static_cast<size_t>(t)].data();
    double loss = 0;
    for (size_t i = part_begin(len, threads, t); i < part_begin(len, threads, t + 1); ++i) {
      const TrainingSample& s = batch_.samples[i];
      const double p = sigmoid(evaluate_sample(params, batch_, s) / ku);
      const double target = mixed_target(s.label, s.result, o_.k, o_.label_weight);
      loss += cross_entropy(target, p);
      // p - target is the derivative of the cross-entropy by the sigmoid's argument; the constant
      // factor 1/ku is left out, and apply() scales L2 to match. For p = 0.75 and target 0.5, q is
      // 0.25 x 2^32 = 1073741824.
      const int64_t q = std::llround((p - target) * FIXED_ONE);
      visit_sample(batch_, s, [&](int32_t f, float c) { grad[f] += fixed_share(q, c); });
    }
    losses[static_cast<size_t>(t)] = loss;
  });
  // 2. The buffers added up, exactly, one parameter range per thread.
  const size_t count = sum_.size();
  run_parallel(threads, [&](int t) {
    for (size_t p = part_begin(count, threads, t); p < part_begin(count, threads, t + 1); ++p) {
      int64_t g = 0;
      for (std::vector<int64_t>& part : parts_) {
        g += part[p];
        // Cleared for the next batch, because the pass above only adds.
        part[p] = 0;
      }
      sum_[p] = g;
    }
  });
  for (double x : losses) loss_ += x;
  samples_ += static_cast<int64_t>(len);
  return true;
}

void StreamStepper::apply(std::vector<float>* params_in) {
  float* params = params_in->data();
  const FactorLayout& layout = factor_layout();
  const size_t count = sum_.size();
  const double ku = o_.k * UNITS_PER_CENTIPAWN;
  double l2[GROUP_COUNT];
  // 0.25 is the sigmoid's greatest slope, so l2 counts samples of full curvature. The gradient is
  // a sum over the batch, hence the factor batch / train_size: the steps of an epoch together
  // apply the strength once.
  for (int g = 0; g < GROUP_COUNT; ++g) l2[g] = o_.l2[g] * 0.25 / (train_size_ * ku) * o_.batch;
  constexpr double BETA1 = 0.9, BETA2 = 0.999, EPS = 1e-8;
  ++step_;
  // Counted from the step before, so the first step has the full rate. With 100 steps the last has
  // progress 0.99 and decay 0.109.
  const double progress = static_cast<double>(step_ - 1) / static_cast<double>(total_steps_);
  const double decay = 1.0 - 0.9 * progress;
  // The moments start at zero and are too small at first. At step 1 correction1 is 0.1, which
  // turns 0.1 g back into g; a restored step number therefore belongs with restored moments.
  const double correction1 = 1.0 - std::pow(BETA1, static_cast<double>(step_));
  const double correction2 = 1.0 - std::pow(BETA2, static_cast<double>(step_));
  run_parallel(o_.threads, [&](int t) {
    const size_t first = std::max<size_t>(1, part_begin(count, o_.threads, t));  // 0 is the null parameter
    const size_t last = part_begin(count, o_.threads, t + 1);
    int group = layout.group_of(static_cast<int32_t>(first));
    for (size_t p = first; p < last; ++p) {
      while (static_cast<int32_t>(p) >= layout.group_begin[group + 1]) ++group;
      // Frozen groups skip L2 as well, and their sums were never added over the ranks, so using
      // them would let the ranks drift apart.
      if (o_.frozen[group]) continue;
      const double g = static_cast<double>(sum_[p]) / FIXED_ONE + l2[group] * params[p];
      if (g == 0 && m_[p] == 0) continue;  // never touched: nothing moves
      m_[p] = static_cast<float>(BETA1 * m_[p] + (1 - BETA1) * g);
      v_[p] = static_cast<float>(BETA2 * v_[p] + (1 - BETA2) * g * g);
      const double rate = (group == GROUP_PIECE_VALUE ? o_.piece_rate : o_.rate) * decay;
      params[p] -= static_cast<float>(rate * (m_[p] / correction1) / (std::sqrt(v_[p] / correction2) + EPS));
    }
  });
}

bool train_stream_epoch(StreamStepper& stepper, std::vector<float>* params, int epoch, const RankGroup& group,
                        double* train_loss, const std::function<void(uint64_t, uint64_t)>& progress,
                        std::string* error) {
  stepper.begin_epoch(epoch);
  // Emptied first because a false gather() with an empty error is how the end of the stream is
  // told from a failure.
  error->clear();
  while (true) {
    const bool more = stepper.gather(params, error);
    // Every rank sees the same global batches, so all end together; a read
    // failure on one rank must stop the others too.
    int64_t failed = !more && !error->empty() ? 1 : 0;
    group.sum_integers(&failed, 1);
    if (failed > 0) {
      if (error->empty()) *error = "another rank could not read its records";
      return false;
    }
    if (!more) break;
    // Only the groups that learn: a frozen group's gradient is never used, and
    // most of the parameters can be in one (both kings).
    const FactorLayout& layout = factor_layout();
    // The groups skipped here must be the ones apply() skips.
    for (int g = 0; g < GROUP_COUNT; ++g)
      if (!stepper.options().frozen[g])
        group.sum_integers(stepper.gradient() + layout.group_begin[g],
                           static_cast<size_t>(layout.group_begin[g + 1] - layout.group_begin[g]));
    stepper.apply(params);
    progress(stepper.records_done(), stepper.records());
  }
  double sums[2] = {stepper.loss(), static_cast<double>(stepper.samples())};
  group.sum_doubles(sums, 2);
  *train_loss = sums[1] > 0 ? sums[0] / sums[1] : 0;
  return true;
}
