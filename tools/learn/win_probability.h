// Win probabilities of evaluations and labels, and the scale that links them.
#pragma once
#include <cmath>
#include <vector>

// Evaluation units (1/32 material point) per label centipawn: a pawn is 100
// centipawns in the labels and 87 material points in the engine.
constexpr double UNITS_PER_CENTIPAWN = 32 * 0.87;

inline double sigmoid(double x) { return 1.0 / (1.0 + std::exp(-x)); }

// Cross-entropy of predicting p where the target probability is t.
inline double cross_entropy(double t, double p) {
  constexpr double EPS = 1e-12;
  return -(t * std::log(p + EPS) + (1 - t) * std::log(1 - p + EPS));
}

struct LabelResult {
  float label;  // centipawns, BLACK's view
  int result;   // 1, 0, -1 for BLACK
};

// The K (centipawns) for which sigmoid(label / K) predicts the game results
// best (least cross-entropy), searched in 50..5000.
double fit_label_scale(const std::vector<LabelResult>& data);

// The result of a sample whose game result is not used: its target is the label alone.
constexpr int NO_RESULT = 2;

// The training target: label_weight x sigmoid(label / K) + the rest x result.
inline double mixed_target(double label, int result, double k, double label_weight) {
  if (result == NO_RESULT) return sigmoid(label / k);
  return label_weight * sigmoid(label / k) + (1 - label_weight) * (result + 1) * 0.5;
}
