/*
 * Finds the scale between centipawn labels and win probabilities by shrinking a bracket around the
 * lowest mean loss over the results.
 */
#include "tools/learn/win_probability.h"

namespace {
double mean_loss(const std::vector<LabelResult>& data, double k) {
  double sum = 0;
  // Maps results -1, 0 and 1 to targets 0, 0.5 and 1.
  for (const LabelResult& x : data) sum += cross_entropy((x.result + 1) * 0.5, sigmoid(x.label / k));
  return data.empty() ? 0 : sum / static_cast<double>(data.size());
}
}  // namespace

double fit_label_scale(const std::vector<LabelResult>& data) {
  // Golden-section search on log K: the loss is unimodal in the scale.
  const double phi = (std::sqrt(5.0) - 1) / 2;
  double lo = std::log(50.0), hi = std::log(5000.0);
  double x1 = hi - phi * (hi - lo), x2 = lo + phi * (hi - lo);
  double f1 = mean_loss(data, std::exp(x1)), f2 = mean_loss(data, std::exp(x2));
  for (int i = 0; i < 60; ++i) {
    if (f1 < f2) {
      // The old x1 is exactly the new x2, since phi * phi = 1 - phi, so each round needs one new
      // loss.
      hi = x2; x2 = x1; f2 = f1;
      x1 = hi - phi * (hi - lo);
      f1 = mean_loss(data, std::exp(x1));
    } else {
      lo = x1; x1 = x2; f1 = f2;
      x2 = lo + phi * (hi - lo);
      f2 = mean_loss(data, std::exp(x2));
    }
  }
  return std::exp((lo + hi) / 2);
}
