// learn-shards SHARD... --out FILE [options]
// The trainer of `learn`, fed from position shards of any total size: each
// epoch streams the records in an order fixed by the seed and the epoch, so
// memory holds a window of records, not the data. Games with index % N == 0
// (--holdout-every N) are held out; their loss is printed after each epoch.
#include <charconv>
#include <chrono>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "movegen/geometry.h"
#include "tools/cli/commands.h"
#include "tools/cli/game_files.h"
#include "tools/cli/progress.h"
#include "tools/learn/compact_weights.h"
#include "tools/learn/stream_trainer.h"
#include "tools/learn/win_probability.h"

namespace {
constexpr uint64_t K_FIT_RECORDS = 1000000;  // records read to fit K and the constant prediction

int usage() {
  std::fprintf(stderr,
               "usage: muravo-tools learn-shards SHARD... --out FILE [--init FILE] [--epochs N] [--batch N]\n"
               "         [--rate R] [--piece-rate R] [--l2 C] [--label-weight W] [--k CENTIPAWNS] [--seed N]\n"
               "         [--threads N] [--holdout-every N] [--min-ply N] [--keep-checks] [--mate-label N]\n"
               "         [--no-leaf] [--no-results] [--window-blocks N]\n");
  return 2;
}

template <class T>
bool parse_number(const char* text, T* out) {
  const std::string_view v = text;
  const auto r = std::from_chars(v.data(), v.data() + v.size(), *out);
  return r.ec == std::errc() && r.ptr == v.data() + v.size();
}

double seconds_since(std::chrono::steady_clock::time_point t) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}
}  // namespace

int tool_learn_shards(int argc, char** argv) {
  std::vector<std::string> paths;
  const char* out = nullptr;
  const char* init = nullptr;
  TrainOptions o;
  StreamData d;
  bool fixed_k = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    if (a == "--keep-checks") { d.rules.skip_checks = false; continue; }
    if (a == "--no-leaf") { d.rules.quiet_leaf = false; continue; }
    if (a == "--no-results") { d.use_results = false; continue; }
    if (!a.starts_with("--")) {
      paths.emplace_back(a);
      continue;
    }
    const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
    if (!value) return usage();
    ++i;
    bool ok = true;
    if (a == "--out") out = value;
    else if (a == "--init") init = value;
    else if (a == "--epochs") ok = parse_number(value, &o.epochs) && o.epochs >= 0;
    else if (a == "--batch") ok = parse_number(value, &o.batch) && o.batch > 0;
    else if (a == "--rate") ok = parse_number(value, &o.rate) && o.rate > 0;
    else if (a == "--piece-rate") ok = parse_number(value, &o.piece_rate) && o.piece_rate >= 0;
    else if (a == "--label-weight") ok = parse_number(value, &o.label_weight) && o.label_weight >= 0 && o.label_weight <= 1;
    else if (a == "--k") ok = (fixed_k = parse_number(value, &o.k)) && o.k > 0;
    else if (a == "--seed") ok = parse_number(value, &o.seed);
    else if (a == "--threads") ok = parse_number(value, &o.threads) && o.threads >= 1 && o.threads <= 64;
    else if (a == "--holdout-every") ok = parse_number(value, &d.holdout_every) && d.holdout_every >= 0;
    else if (a == "--min-ply") ok = parse_number(value, &d.rules.min_ply);
    else if (a == "--mate-label") ok = parse_number(value, &d.rules.mate_label) && d.rules.mate_label > 0;
    else if (a == "--window-blocks") ok = parse_number(value, &d.window_blocks) && d.window_blocks > 0;
    else if (a == "--l2") {
      double c = 0;
      ok = parse_number(value, &c) && c >= 0;
      for (int g = 0; g < GROUP_PIECE_VALUE; ++g) o.l2[g] = c;
    } else {
      std::fprintf(stderr, "learn-shards: unknown option '%s'\n", argv[i - 1]);
      return usage();
    }
    if (!ok) {
      std::fprintf(stderr, "learn-shards: bad value '%s' for %s\n", value, argv[i - 1]);
      return 2;
    }
  }
  if (paths.empty() || !out) return usage();
  init_geometry();
  if (!use_keys(nullptr)) return 1;
  init_factor_layout();
  std::string error;
  ShardSet shards;
  if (!shards.open(paths, &error)) {
    std::fprintf(stderr, "learn-shards: %s\n", error.c_str());
    return 1;
  }
  d.shards = &shards;

  // 1. K and the constant prediction from the first records' training samples.
  TrainingSet first;
  LoadStats stats;
  if (!read_sample_set(d, K_FIT_RECORDS, false, &first, &stats, &error)) {
    std::fprintf(stderr, "learn-shards: %s\n", error.c_str());
    return 1;
  }
  if (first.size() == 0) {
    std::fprintf(stderr, "learn-shards: no training positions in the first %llu records\n",
                 static_cast<unsigned long long>(K_FIT_RECORDS));
    return 1;
  }
  if (!fixed_k) {
    std::vector<LabelResult> pairs;
    for (const TrainingSample& s : first.samples)
      if (s.result != NO_RESULT) pairs.push_back({s.label, s.result});
    if (!pairs.empty()) o.k = fit_label_scale(pairs);
  }
  // The share of records kept in the first ones stands for the whole: it scales the L2 terms.
  const double kept_share = static_cast<double>(first.size()) /
                            static_cast<double>(std::min<uint64_t>(K_FIT_RECORDS, shards.size()));
  const double train_size = kept_share * static_cast<double>(shards.size());
  std::printf("records: %llu in %zu shards; about %.0f training samples (%.1f%% of the first %lld kept)\n",
              static_cast<unsigned long long>(shards.size()), paths.size(), train_size, 100 * kept_share,
              static_cast<long long>(stats.positions + stats.left_out));
  std::printf("K %.1f centipawns%s; label weight %.2f\n", o.k, fixed_k ? " (given)" : " (fitted)", o.label_weight);

  // 2. Start, and the held-out references.
  std::vector<float> params = initial_parameters();
  if (init) {
    std::vector<int32_t> loaded;
    if (!read_compact_weights(init, &loaded, &error)) {
      std::fprintf(stderr, "learn-shards: %s\n", error.c_str());
      return 1;
    }
    for (size_t p = 0; p < params.size(); ++p) params[p] = static_cast<float>(loaded[p]);
  }
  const double constant_p = mean_target(first, o);
  HeldOutLosses held;
  if (!held_out_losses(params, d, o, constant_p, &held, &error)) {
    std::fprintf(stderr, "learn-shards: %s\n", error.c_str());
    return 1;
  }
  std::printf("held-out: %lld samples; loss: constant %.5f, material %.5f, the labels themselves %.5f, start %.5f\n",
              static_cast<long long>(held.samples), held.constant, held.material, held.labels, held.model);
  std::fflush(stdout);

  // 3. Epochs.
  const int64_t batches = static_cast<int64_t>((shards.size() + static_cast<uint64_t>(o.batch) - 1) /
                                               static_cast<uint64_t>(o.batch));
  const int64_t total_steps = batches * o.epochs;
  std::vector<float> m(params.size(), 0.0f), v(params.size(), 0.0f);
  int64_t step = 0;
  const auto training = std::chrono::steady_clock::now();
  for (int e = 0; e < o.epochs; ++e) {
    Progress progress("epoch " + std::to_string(e + 1), "records", static_cast<double>(shards.size()), 0, 30);
    const auto epoch_start = std::chrono::steady_clock::now();
    double train_loss = 0;
    if (!train_stream_epoch(&params, &m, &v, &step, total_steps, d, o, e, train_size, &train_loss,
                            [&](uint64_t done, uint64_t) { progress.update(static_cast<double>(done)); }, &error) ||
        !held_out_losses(params, d, o, constant_p, &held, &error)) {
      std::fprintf(stderr, "learn-shards: %s\n", error.c_str());
      return 1;
    }
    const double t = seconds_since(epoch_start);
    std::printf("epoch %d: train %.5f held-out %.5f %.1f s, %.0f records/s (%.1f s in all)\n", e + 1, train_loss,
                held.model, t, static_cast<double>(shards.size()) / t, seconds_since(training));
    std::fflush(stdout);
  }

  // 4. Quantised output.
  const std::vector<int32_t> quantised = quantise_parameters(params);
  std::vector<float> rounded(quantised.begin(), quantised.end());
  if (!held_out_losses(rounded, d, o, constant_p, &held, &error)) {
    std::fprintf(stderr, "learn-shards: %s\n", error.c_str());
    return 1;
  }
  std::printf("held-out loss after quantisation %.5f\n", held.model);
  if (!write_compact_weights(out, quantised, &error)) {
    std::fprintf(stderr, "learn-shards: %s\n", error.c_str());
    return 1;
  }
  std::printf("wrote %s\n", out);
  return 0;
}
