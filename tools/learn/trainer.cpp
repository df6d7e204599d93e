/*
 * Fits the evaluation's factor parameters by mini-batch Adam and measures losses to compare the
 * fit against. Model outputs and targets both become win probabilities through K, and one mixed
 * target serves the training steps and the losses, so their numbers are comparable. An epoch
 * shuffles sample indices and hands consecutive slices to the step function, which sums gradients
 * per thread and then updates disjoint parameter ranges. The moments, step counter and per-thread
 * buffers belong to the caller and must carry over from one step to the next.
 */
#include "tools/learn/trainer.h"

#include <cmath>
#include <string>
#include <thread>

#include "position/piece.h"
#include "tools/common/progress.h"
#include "tools/learn/model.h"
#include "tools/learn/run_parallel.h"
#include "tools/learn/win_probability.h"

namespace {

// [begin, end) of part t of n items split into `parts`.
size_t part_begin(size_t n, int parts, int t) { return n * static_cast<size_t>(t) / parts; }

// Advances `state` in place, so successive calls yield the successive numbers of one sequence.
uint64_t splitmix64(uint64_t& state) {
  uint64_t z = (state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// A portable Fisher-Yates shuffle, so the order is the same on every platform.
std::vector<uint32_t> shuffled_order(size_t n, uint64_t seed) {
  std::vector<uint32_t> order(n);
  for (size_t i = 0; i < n; ++i) order[i] = static_cast<uint32_t>(i);
  uint64_t state = seed;
  for (size_t i = n; i > 1; --i) {
    // j lies in [0, i - 1], so an element may stay where it is; positions from i upwards are
    // already final.
    const size_t j = static_cast<size_t>(splitmix64(state) % i);
    std::swap(order[i - 1], order[j]);
  }
  return order;
}

double target_of(const TrainingSample& s, const TrainOptions& o) {
  return mixed_target(s.label, s.result, o.k, o.label_weight);
}

// K is in centipawns but the model's sums are in finer units; dividing by this product does both
// conversions at once.
double units_scale(const TrainOptions& o) { return o.k * UNITS_PER_CENTIPAWN; }
}  // namespace

// The layout must be initialised before its size is read. Piece values are stored at 32 units per
// material point, the same factor material_loss applies.
std::vector<float> initial_parameters() {
  init_factor_layout();
  std::vector<float> params(static_cast<size_t>(factor_layout().size()), 0.0f);
  for (int i = 0; i < PIECE_VALUE_COUNT; ++i)
    params[piece_value_factor(i)] = 32.0f * static_cast<float>(piece_value[PIECE_VALUE_TYPES[i]]);
  return params;
}

double mean_loss(const std::vector<float>& params, const TrainingSet& set, const TrainOptions& o,
                 int threads) {
  if (set.size() == 0) return 0;
  std::vector<double> sums(static_cast<size_t>(threads), 0.0);
  const double ku = units_scale(o);
  run_parallel(threads, [&](int t) {
    double sum = 0;
    // Each part ends where the next begins, so no sample is lost or counted twice: 10 samples on 4
    // threads start at 0, 2, 5 and 7.
    for (size_t i = part_begin(set.size(), threads, t); i < part_begin(set.size(), threads, t + 1); ++i) {
      const TrainingSample& s = set.samples[i];
      sum += cross_entropy(target_of(s, o), sigmoid(evaluate_sample(params.data(), set, s) / ku));
    }
    sums[static_cast<size_t>(t)] = sum;
  });
  double total = 0;
  for (double x : sums) total += x;
  return total / static_cast<double>(set.size());
}

double constant_loss(const TrainingSet& set, const TrainOptions& o, double p) {
  double sum = 0;
  for (const TrainingSample& s : set.samples) sum += cross_entropy(target_of(s, o), p);
  return set.size() ? sum / static_cast<double>(set.size()) : 0;
}

// Scores the signed piece counts directly, without parameters or features, which gives the loss of
// a model still at its initial parameters.
double material_loss(const TrainingSet& set, const TrainOptions& o) {
  double sum = 0;
  for (const TrainingSample& s : set.samples) {
    double material = 0;
    for (int i = 0; i < PIECE_VALUE_COUNT; ++i)
      material += s.pieces[i] * 32.0 * piece_value[PIECE_VALUE_TYPES[i]];
    sum += cross_entropy(target_of(s, o), sigmoid(material / units_scale(o)));
  }
  return set.size() ? sum / static_cast<double>(set.size()) : 0;
}

double label_loss(const TrainingSet& set, const TrainOptions& o) {
  double sum = 0;
  for (const TrainingSample& s : set.samples) sum += cross_entropy(target_of(s, o), sigmoid(s.label / o.k));
  return set.size() ? sum / static_cast<double>(set.size()) : 0;
}

// An empty set gives 0.5, an even chance, where the loss functions give 0.
double mean_target(const TrainingSet& set, const TrainOptions& o) {
  double sum = 0;
  for (const TrainingSample& s : set.samples) sum += target_of(s, o);
  return set.size() ? sum / static_cast<double>(set.size()) : 0.5;
}

void train_step(std::vector<float>* params_in, std::vector<float>* m_in, std::vector<float>* v_in, int64_t* step,
                int64_t total_steps, const TrainingSet& set, const uint32_t* indices, size_t len,
                const TrainOptions& o, double train_size, std::vector<std::vector<float>>* grads,
                std::vector<double>* losses) {
  float* params = params_in->data();
  float* m = m_in->data();
  float* v = v_in->data();
  const FactorLayout& layout = factor_layout();
  const size_t count = params_in->size();
  const int threads = o.threads < 1 ? 1 : o.threads;
  const double ku = units_scale(o);
  // Buffers are zeroed here only when the thread count changes; otherwise the step relies on the
  // previous call having cleared them while summing.
  if (grads->size() != static_cast<size_t>(threads)) grads->assign(static_cast<size_t>(threads), std::vector<float>(count, 0.0f));
  if (losses->size() != static_cast<size_t>(threads)) losses->assign(static_cast<size_t>(threads), 0.0);
  // The gradient is taken of the summed loss scaled by K: sum of (p - t) x
  // coefficient per batch; the L2 term is scaled alike.
  double l2[GROUP_COUNT];
  // 0.25 is the sigmoid's greatest slope, p(1 - p) at p = 0.5. The factor batch / train_size
  // spreads the pull over an epoch: with 40960 samples and batches of 4096, each step applies a
  // tenth of it.
  for (int g = 0; g < GROUP_COUNT; ++g) l2[g] = o.l2[g] * 0.25 / (train_size * ku) * o.batch;
  constexpr double BETA1 = 0.9, BETA2 = 0.999, EPS = 1e-8;
  // Counted up before use, because at step 0 both corrections below would be zero and the update
  // would divide by them.
  ++*step;
  const double progress = static_cast<double>(*step - 1) / static_cast<double>(total_steps);
  // With 100 total steps the factor runs from 1.0 at step 1 to 0.109 at step 100.
  const double decay = 1.0 - 0.9 * progress;
  const double correction1 = 1.0 - std::pow(BETA1, static_cast<double>(*step));
  const double correction2 = 1.0 - std::pow(BETA2, static_cast<double>(*step));
  // 1. Gradients, one buffer per thread.
  run_parallel(threads, [&](int t) {
    float* grad = (*grads)[static_cast<size_t>(t)].data();
    double loss = 0;
    for (size_t i = part_begin(len, threads, t); i < part_begin(len, threads, t + 1); ++i) {
      const TrainingSample& s = set.samples[indices ? indices[i] : i];
      const double p = sigmoid(evaluate_sample(params, set, s) / ku);
      const double target = target_of(s, o);
      // Adds to what earlier batches left in the buffer, so the caller can read an epoch's total
      // at the end.
      loss += cross_entropy(target, p);
      add_sample_gradient(grad, set, s, static_cast<float>(p - target));
    }
    (*losses)[static_cast<size_t>(t)] += loss;
  });
  // 2. Sum the buffers in thread order and take an Adam step, one parameter range per thread.
  run_parallel(threads, [&](int t) {
    // Starts at 1 because index 0 is the null parameter, which must never move.
    const size_t first = std::max<size_t>(1, part_begin(count, threads, t));
    const size_t last = part_begin(count, threads, t + 1);
    int group = layout.group_of(static_cast<int32_t>(first));
    for (size_t p = first; p < last; ++p) {
      while (static_cast<int32_t>(p) >= layout.group_begin[group + 1]) ++group;
      double g = 0;
      for (int u = 0; u < threads; ++u) {
        float& x = (*grads)[static_cast<size_t>(u)][p];
        g += x;
        x = 0;
      }
      // Comes after the summing loop, so a frozen group's buffers are still cleared and do not
      // pile up over the steps.
      if (o.frozen[group]) continue;
      g += l2[group] * params[p];
      if (g == 0 && m[p] == 0) continue;  // never touched: nothing moves
      m[p] = static_cast<float>(BETA1 * m[p] + (1 - BETA1) * g);
      v[p] = static_cast<float>(BETA2 * v[p] + (1 - BETA2) * g * g);
      const double rate = (group == GROUP_PIECE_VALUE ? o.piece_rate : o.rate) * decay;
      // On the first step with g = 2, m is 0.2 and corrects to 2, v is 0.004 and corrects to 4, so
      // the parameter moves by almost exactly the rate, whatever the gradient's size.
      params[p] -= static_cast<float>(rate * (m[p] / correction1) / (std::sqrt(v[p] / correction2) + EPS));
    }
  });
  for (std::vector<float>& grad : *grads) grad[0] = 0;  // the null parameter
}

double train_epoch(std::vector<float>* params, std::vector<float>* m, std::vector<float>* v, int64_t* step,
                   const TrainingSet& train, const TrainOptions& o, int epoch) {
  const size_t n = train.size();
  // Rounds up so the remainder is trained on too: 10000 samples in batches of 4096 make 3 batches,
  // the last of 1808.
  const size_t batches = (n + static_cast<size_t>(o.batch) - 1) / static_cast<size_t>(o.batch);
  const int64_t total_steps = static_cast<int64_t>(batches) * o.epochs;
  std::vector<std::vector<float>> grads;
  // Fresh for each epoch, so the sums start at zero.
  std::vector<double> losses;
  // The epoch is mixed into the seed, so each epoch has its own order yet a repeated run sees the
  // same one.
  const std::vector<uint32_t> order = shuffled_order(n, o.seed * 1000003ull + static_cast<uint64_t>(epoch));
  Progress progress("epoch " + std::to_string(epoch + 1), "positions", static_cast<double>(n));
  for (size_t b = 0; b < batches; ++b) {
    const size_t begin = b * static_cast<size_t>(o.batch);
    const size_t end = std::min(n, begin + static_cast<size_t>(o.batch));
    train_step(params, m, v, step, total_steps, train, order.data() + begin, end - begin, o,
               static_cast<double>(n), &grads, &losses);
    progress.update(static_cast<double>(end));
  }
  // Each batch's loss was taken before its own update, so this mean lags behind the parameters the
  // epoch ends with.
  double total = 0;
  for (double x : losses) total += x;
  return n ? total / static_cast<double>(n) : 0;
}
