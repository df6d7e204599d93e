// learn-shards SHARD... --out FILE [options]
// The trainer of `learn`, fed from position shards of any total size: each
// epoch streams the records in an order fixed by the seed and the epoch, so
// memory holds a window of records, not the data. Games with index % N == 0
// (--holdout-every N) are held out; their loss is printed after each epoch.
// --checkpoint FILE keeps the state after every epoch, and a rerun with the
// same settings goes on from it; --csv FILE gets one line of losses per epoch. In the MPI build (muravo-tools-mpi) the ranks
// share every batch and add up their gradients exactly, so any number of
// ranks gives the same weights; rank 0 prints and writes.
#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "eval/compact_weights.h"
#include "movegen/geometry.h"
#include "tools/cli/commands.h"
#include "tools/cli/learn_options.h"
#include "tools/cli/game_files.h"
#include "tools/common/progress.h"
#include "tools/learn/stream_trainer.h"
#include "tools/learn/win_probability.h"

#ifdef MURAVO_MPI
#include <mpi.h>
#endif

namespace {
// Trains evaluation weights from position shards and writes them as compact integer weights. The
// entry point parses options into a TrainOptions and a StreamData, fits K on the first records,
// then starts from initial, loaded or checkpointed parameters and runs the epochs. The order
// matters: K and the estimated training size have to be final before the stepper is built and the
// settings text is made, since both depend on them. Under MPI the ranks run the same steps on the
// same parameters, and only printing and file writing are left to rank 0.
constexpr uint64_t K_FIT_RECORDS = 1000000;  // records read to fit K and the constant prediction

int usage() {
  std::fprintf(stderr,
               "usage: muravo-tools learn-shards SHARD... --out FILE [--init FILE] [--epochs N] [--batch N]\n"
               "         [--rate R] [--piece-rate R] [--l2 C] [--l2-GROUP C] [--off GROUP] [--label-weight W]\n"
               "         [--k CENTIPAWNS] [--seed N] [--threads N] [--holdout-every N] [--min-ply N]\n"
               "         [--keep-checks] [--mate-label N] [--no-leaf] [--no-results] [--window-blocks N]\n"
               "         [--checkpoint FILE] [--csv FILE]\n"
               "  GROUP: pair pair-shape king-piece king-shape king-pair piece own-king other-king both-kings\n"
               "         stage side-to-move (the standard mode's terms, in a stage file beside fv.bin)\n");
  return 2;
}


// This process's place among the ranks, and the sums over them.
RankGroup rank_group() {
  // Without MPI, or before it is initialised, the group goes back with its defaults and no sum
  // functions set here.
  RankGroup g;
#ifdef MURAVO_MPI
  int initialised = 0;
  MPI_Initialized(&initialised);
  // Asking for a rank before MPI_Init is an error in MPI, hence the question first.
  if (initialised) {
    MPI_Comm_rank(MPI_COMM_WORLD, &g.rank);
    MPI_Comm_size(MPI_COMM_WORLD, &g.ranks);
    // MPI_IN_PLACE makes the array both input and output: on return it holds the totals on all
    // ranks. The call is collective, so the ranks must make the same calls in the same order with
    // the same n.
    g.sum_integers = [](int64_t* values, size_t n) {
      MPI_Allreduce(MPI_IN_PLACE, values, static_cast<int>(n), MPI_INT64_T, MPI_SUM, MPI_COMM_WORLD);
    };
    g.sum_doubles = [](double* values, size_t n) {
      MPI_Allreduce(MPI_IN_PLACE, values, static_cast<int>(n), MPI_DOUBLE, MPI_SUM, MPI_COMM_WORLD);
    };
  }
#endif
  return g;
}

// What the training steps depend on: a checkpoint of other settings is refused.
std::string run_settings(const std::vector<std::string>& paths, uint64_t records, const TrainOptions& o,
                         const StreamData& d, double train_size) {
  // The result is compared as plain text, so the same shards in another order or under another
  // path count as other data. The thread and rank counts are left out, which lets a run resume
  // with different ones. The epoch count is in it: a finished run of 1 epoch cannot be extended
  // with --epochs 2.
  std::string s = "records " + std::to_string(records) + " files";
  for (const std::string& p : paths) s += " " + p;
  // Seventeen significant digits tell any two doubles apart: 0.1 prints as 0.10000000000000001.
  // The buffer is ample for the fixed words plus the widest numbers.
  char numbers[512];
  std::snprintf(numbers, sizeof numbers,
                "\nepochs %d batch %d rate %.17g piece-rate %.17g label-weight %.17g k %.17g seed %llu "
                "holdout-every %d min-ply %d checks %d mate-label %d leaf %d results %d window %d size %.17g\n",
                o.epochs, o.batch, o.rate, o.piece_rate, o.label_weight, o.k, static_cast<unsigned long long>(o.seed),
                d.holdout_every, d.rules.min_ply, d.rules.skip_checks ? 1 : 0, d.rules.mate_label,
                d.rules.quiet_leaf ? 1 : 0, d.use_results ? 1 : 0, d.window_blocks, train_size);
  s += numbers;
  for (int g = 0; g < GROUP_COUNT; ++g) s += "l2 " + std::to_string(o.l2[g]) + (o.frozen[g] ? " off\n" : "\n");
  return s;
}
}  // namespace

int tool_learn_shards(int argc, char** argv) {
  std::vector<std::string> paths;
  const char* out = nullptr;
  const char* init = nullptr;
  std::string checkpoint, csv;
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
    else if (a == "--checkpoint") checkpoint = value;
    else if (a == "--csv") csv = value;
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
    } else if (a == "--off") {
      const int group = group_named(value);
      ok = group < GROUP_COUNT;
      if (ok) o.frozen[group] = true;
    } else if (a.starts_with("--l2-")) {
      const int group = group_named(a.substr(5));
      ok = group < GROUP_COUNT && parse_number(value, &o.l2[group]) && o.l2[group] >= 0;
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

  const RankGroup group = rank_group();
  const bool speaks = group.rank == 0;

  // 1. K and the constant prediction from the first records' training samples
  //    (every rank reads the same ones, so they agree).
  TrainingSet first;
  LoadStats stats;
  if (!read_sample_set(d, K_FIT_RECORDS, false, &first, &stats, &error)) {
    std::fprintf(stderr, "learn-shards: %s\n", error.c_str());
    return 1;
  }
  // A set held out whole (--holdout-every 1) is for measuring weights on games that
  // none of them learned from: no training, so K must be given; the constant is 0.5.
  const bool measure_only = o.epochs == 0 && fixed_k;
  if (first.size() == 0 && !measure_only) {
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
  if (speaks) {
    std::printf("records: %llu in %zu shards; about %.0f training samples (%.1f%% of the first %lld kept); "
                "%d rank%s of %d thread%s\n",
                static_cast<unsigned long long>(shards.size()), paths.size(), train_size, 100 * kept_share,
                static_cast<long long>(stats.positions + stats.left_out), group.ranks, group.ranks == 1 ? "" : "s",
                o.threads, o.threads == 1 ? "" : "s");
    std::printf("K %.1f centipawns%s; label weight %.2f; parameters %d\n", o.k, fixed_k ? " (given)" : " (fitted)",
                o.label_weight, factor_layout().size());
  }

  // 2. Start, or the checkpoint of an earlier run, and the held-out references.
  std::vector<float> params = initial_parameters();
  if (init) {
    std::vector<int32_t> loaded;
    if (!read_compact_weights(init, &loaded, &error)) {
      std::fprintf(stderr, "learn-shards: %s\n", error.c_str());
      return 1;
    }
    for (size_t p = 0; p < params.size(); ++p) params[p] = static_cast<float>(loaded[p]);
  }
  const int64_t batches = static_cast<int64_t>((shards.size() + static_cast<uint64_t>(o.batch) - 1) /
                                               static_cast<uint64_t>(o.batch));
  StreamStepper stepper(d, o, batches * o.epochs, train_size, group.rank, group.ranks);
  const std::string settings = run_settings(paths, shards.size(), o, d, train_size) + (init ? init : "-");
  int first_epoch = 0;
  if (!checkpoint.empty() && std::filesystem::exists(checkpoint)) {
    StreamCheckpoint c;
    if (!read_stream_checkpoint(checkpoint, &c, &error)) {
      std::fprintf(stderr, "learn-shards: %s\n", error.c_str());
      return 1;
    }
    if (c.settings != settings || c.params.size() != params.size()) {
      std::fprintf(stderr, "learn-shards: %s is the checkpoint of a run with other settings or data\n",
                   checkpoint.c_str());
      return 1;
    }
    params = c.params;
    stepper.first_moment() = c.m;
    stepper.second_moment() = c.v;
    stepper.set_step(c.step);
    first_epoch = c.epochs_done;
    if (speaks) std::printf("resumed from %s after epoch %d\n", checkpoint.c_str(), first_epoch);
  }
  const double constant_p = mean_target(first, o);
  HeldOutLosses held;
  if (!held_out_losses(params, d, o, constant_p, &held, &error, group)) {
    std::fprintf(stderr, "learn-shards: %s\n", error.c_str());
    return 1;
  }
  if (speaks)
    std::printf("held-out: %lld samples; loss: constant %.5f, material %.5f, the labels themselves %.5f, now %.5f\n",
                static_cast<long long>(held.samples), held.constant, held.material, held.labels, held.model);
  std::fflush(stdout);

  // 3. Epochs, each followed by the held-out loss and the checkpoint.
  const auto training = std::chrono::steady_clock::now();
  for (int e = first_epoch; e < o.epochs; ++e) {
    Progress progress("epoch " + std::to_string(e + 1), "records", static_cast<double>(shards.size()), 0, 30);
    const auto epoch_start = std::chrono::steady_clock::now();
    double train_loss = 0;
    if (!train_stream_epoch(stepper, &params, e, group, &train_loss,
                            [&](uint64_t done, uint64_t) {
                              if (speaks) progress.update(static_cast<double>(done));
                            },
                            &error) ||
        !held_out_losses(params, d, o, constant_p, &held, &error, group)) {
      std::fprintf(stderr, "learn-shards: rank %d: %s\n", group.rank, error.c_str());
      return 1;
    }
    progress.finish();
    const double t = seconds_since(epoch_start);
    if (speaks)
      std::printf("epoch %d: train %.5f held-out %.5f %.1f s, %.0f records/s, %.0f records/s per rank (%.1f s in all)\n",
                  e + 1, train_loss, held.model, t, static_cast<double>(shards.size()) / t,
                  static_cast<double>(shards.size()) / t / group.ranks, seconds_since(training));
    std::fflush(stdout);
    if (!csv.empty() && speaks) {
      // One line per epoch, added as it ends: a resumed run goes on with the same file.
      const bool fresh = !std::filesystem::exists(csv);
      std::ofstream f(csv, std::ios::app);
      if (fresh) f << "epoch,train_loss,held_out_loss,seconds,records_per_second\n";
      f << e + 1 << ',' << train_loss << ',' << held.model << ',' << t << ',' << static_cast<double>(shards.size()) / t
        << '\n';
      if (!f.flush()) {
        std::fprintf(stderr, "learn-shards: cannot write %s\n", csv.c_str());
        return 1;
      }
    }
    if (!checkpoint.empty() && speaks) {
      const StreamCheckpoint c{e + 1, stepper.step(), settings, params, stepper.first_moment(),
                               stepper.second_moment()};
      if (!write_stream_checkpoint(checkpoint, c, &error)) {
        std::fprintf(stderr, "learn-shards: %s\n", error.c_str());
        return 1;
      }
    }
  }

  // 4. Quantised output.
  const std::vector<int32_t> quantised = quantise_parameters(params);
  std::vector<float> rounded(quantised.begin(), quantised.end());
  if (!held_out_losses(rounded, d, o, constant_p, &held, &error, group)) {
    std::fprintf(stderr, "learn-shards: %s\n", error.c_str());
    return 1;
  }
  if (!speaks) return 0;
  std::printf("held-out loss after quantisation %.5f\n", held.model);
  if (!write_compact_weights(out, quantised, &error)) {
    std::fprintf(stderr, "learn-shards: %s\n", error.c_str());
    return 1;
  }
  std::printf("wrote %s\n", out);
  return 0;
}
