// Fitting the factor parameters: mini-batch Adam on the cross-entropy between
// sigmoid(evaluation / K) and the mixed target, with L2 on every factor group.
#pragma once
#include <cstdint>
#include <cstdio>
#include <utility>
#include <vector>

#include "eval/factors.h"
#include "tools/learn/training_set.h"

struct TrainOptions {
  int epochs = 12;
  int batch = 4096;
  double rate = 4.0;         // Adam step, evaluation units, decaying linearly to a tenth
  double piece_rate = 16.0;  // the same for the piece values (32 x material points)
  // L2 strength per group, in pseudo-samples: a factor seen in that many
  // positions is pulled halfway to zero.
  double l2[GROUP_COUNT] = {20, 20, 20, 20, 20, 20, 20, 20, 60, 0};
  bool frozen[GROUP_COUNT] = {};  // groups left at their start values
  double label_weight = 0.5;  // share of the label in the target; the rest is the result
  double k = 600;             // label scale K in centipawns (fitted by the caller)
  uint64_t seed = 1;
  int threads = 2;
  bool keep_best = false;  // end with the epoch of the lowest held-out loss, not the last
};

struct EpochReport {
  int epoch;
  double train_loss, held_loss;
};

// Mean cross-entropy of the model on `set`, against the mixed targets.
double mean_loss(const std::vector<float>& params, const TrainingSet& set, const TrainOptions& o,
                 int threads);
// The same for a constant prediction p and for material alone (built-in piece values).
double constant_loss(const TrainingSet& set, const TrainOptions& o, double p);
double material_loss(const TrainingSet& set, const TrainOptions& o);
// The same for the labels' own win probability: what a perfect copy of the labeller scores.
double label_loss(const TrainingSet& set, const TrainOptions& o);
// The mean mixed target of `set`: the best constant prediction.
double mean_target(const TrainingSet& set, const TrainOptions& o);

// Initial parameters: the built-in piece values, every factor zero.
std::vector<float> initial_parameters();

// Runs o.epochs epochs over `train` from `params`; after each epoch calls
// report(EpochReport) with the held-out loss. Deterministic for a given seed
// and thread count: each batch's gradient is summed in a fixed order. With
// o.keep_best, *params end as they were after the epoch of the lowest held-out
// loss; returns that epoch (the last one without keep_best, 0 without epochs).
template <class Report>
int train_parameters(std::vector<float>* params, const TrainingSet& train,
                     const TrainingSet& held_out, const TrainOptions& o, Report&& report);

// One Adam step (number ++*step of total_steps, which set the rate's decay) on
// the batch set.samples[indices[i]] for i < len (set.samples[i] when indices is
// null). The batch is split into o.threads consecutive parts whose gradients
// are summed in part order, so the step depends on the thread count only
// through that split. train_size scales the L2 terms (the samples of an
// epoch). `grads` and `losses` are per-thread scratch kept between steps; each
// part's loss is added to losses[part].
void train_step(std::vector<float>* params, std::vector<float>* m, std::vector<float>* v, int64_t* step,
                int64_t total_steps, const TrainingSet& set, const uint32_t* indices, size_t len,
                const TrainOptions& o, double train_size, std::vector<std::vector<float>>* grads,
                std::vector<double>* losses);

// The non-template core: one epoch; returns the mean training loss.
double train_epoch(std::vector<float>* params, std::vector<float>* m, std::vector<float>* v,
                   int64_t* step, const TrainingSet& train, const TrainOptions& o, int epoch);

template <class Report>
int train_parameters(std::vector<float>* params, const TrainingSet& train,
                     const TrainingSet& held_out, const TrainOptions& o, Report&& report) {
  std::vector<float> m(params->size(), 0.0f), v(params->size(), 0.0f);
  std::vector<float> best;
  double best_loss = 0;
  int best_epoch = 0;
  int64_t step = 0;
  for (int e = 0; e < o.epochs; ++e) {
    const double train_loss = train_epoch(params, &m, &v, &step, train, o, e);
    const double held_loss = mean_loss(*params, held_out, o, o.threads);
    report(EpochReport{e + 1, train_loss, held_loss});
    if (!o.keep_best || best_epoch == 0 || held_loss < best_loss) {
      best_epoch = e + 1;
      best_loss = held_loss;
      if (o.keep_best && e + 1 < o.epochs) best = *params;
    }
  }
  if (o.keep_best && best_epoch < o.epochs && best_epoch > 0) *params = std::move(best);
  return best_epoch;
}
