// learn DATA --out FILE [options]
// Fits the evaluation's factorised weights to a file of labelled games and
// writes them in the compact form that expand-weights turns into fv.bin and
// param.h_. Prints the fitted label scale K, the held-out loss of a constant
// and of material alone, then one line per epoch.
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "movegen/geometry.h"
#include "position/keys.h"
#include "tools/cli/commands.h"
#include "tools/cli/learn_options.h"
#include "tools/cli/game_files.h"
#include "eval/compact_weights.h"
#include "tools/learn/load_training_data.h"
#include "tools/learn/trainer.h"
#include "tools/learn/win_probability.h"

namespace {
// Returns 2, the status for a bad command line, so that callers can write `return usage()`;
// failures once the work has begun give 1.
int usage() {
  std::fprintf(stderr,
               "usage: muravo-tools learn DATA --out FILE [--positions FILE]... [--position-results]\n"
               "         [--init FILE] [--epochs N] [--keep-best] [--batch N]\n"
               "         [--rate R] [--piece-rate R] [--l2 C] [--l2-GROUP C] [--label-weight W]\n"
               "         [--k CENTIPAWNS] [--seed N] [--threads N] [--holdout-every N]\n"
               "         [--min-ply N] [--keep-checks] [--mate-label N] [--no-leaf] [--off GROUP]\n"
               "  GROUP: pair pair-shape king-piece king-shape king-pair piece own-king other-king both-kings\n"
               "         stage side-to-move (the standard mode's terms, in a stage file beside fv.bin)\n");
  return 2;
}

}  // namespace

// Runs in one pass: options, samples, label scale, reference losses, epochs, quantised output. The
// order matters because K in `o` enters the targets and every loss, so it has to be final before
// the first loss is taken.
int tool_learn(int argc, char** argv) {
  const char* data = nullptr;
  const char* out = nullptr;
  const char* init = nullptr;
  TrainOptions o;
  SkipRules rules;
  // The same value goes to the game loader and the positions loader, so that both agree on which
  // games are held out.
  int holdout_every = 20;
  // Set by --k; step 2 then keeps the given o.k instead of fitting one.
  bool fixed_k = false;
  std::vector<const char*> position_files;
  bool position_results = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    // Peeked at before it is known whether the option takes a value; null at the last argument.
    const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
    bool ok = true;
    // The four switches take no value, so they `continue` before the `++i` below, and the next
    // argument is read as an option of its own.
    if (a == "--keep-checks") { rules.skip_checks = false; continue; }
    if (a == "--no-leaf") { rules.quiet_leaf = false; continue; }
    if (a == "--position-results") { position_results = true; continue; }
    if (a == "--keep-best") { o.keep_best = true; continue; }
    if (!a.starts_with("--")) {
      // Just one bare argument is taken, the DATA file; a second one is an error.
      if (data) return usage();
      data = argv[i];
      continue;
    }
    if (!value) return usage();
    // From here on argv[i] is the value and argv[i - 1] the option's name, which is how the
    // messages below find it.
    ++i;
    if (a == "--out") out = value;
    else if (a == "--positions") position_files.push_back(value);
    else if (a == "--init") init = value;
    else if (a == "--epochs") ok = parse_number(value, &o.epochs) && o.epochs >= 0;
    else if (a == "--batch") ok = parse_number(value, &o.batch) && o.batch > 0;
    else if (a == "--rate") ok = parse_number(value, &o.rate) && o.rate > 0;
    else if (a == "--piece-rate") ok = parse_number(value, &o.piece_rate) && o.piece_rate >= 0;
    else if (a == "--label-weight") ok = parse_number(value, &o.label_weight) && o.label_weight >= 0 && o.label_weight <= 1;
    else if (a == "--k") ok = (fixed_k = parse_number(value, &o.k)) && o.k > 0;
    else if (a == "--seed") ok = parse_number(value, &o.seed);
    else if (a == "--threads") ok = parse_number(value, &o.threads) && o.threads >= 1 && o.threads <= 64;
    else if (a == "--holdout-every") ok = parse_number(value, &holdout_every) && holdout_every >= 0;
    else if (a == "--min-ply") ok = parse_number(value, &rules.min_ply);
    else if (a == "--mate-label") ok = parse_number(value, &rules.mate_label) && rules.mate_label > 0;
    else if (a == "--l2") {
      double c = 0;
      ok = parse_number(value, &c) && c >= 0;
      // Sets the groups before GROUP_PIECE_VALUE alone; later ones change by --l2-GROUP. Options
      // apply in the order given, so for a group in this range `--l2 1 --l2-GROUP 3` ends at 3,
      // but the other way round ends at 1.
      for (int g = 0; g < GROUP_PIECE_VALUE; ++g) o.l2[g] = c;
    } else if (a == "--off") {
      const int group = group_named(value);
      // group_named gives GROUP_COUNT for an unknown name, so the range is tested before the group
      // serves as an index.
      ok = group < GROUP_COUNT;
      if (ok) o.frozen[group] = true;
    } else if (a.starts_with("--l2-")) {
      // Drops the five characters of "--l2-": "--l2-pair" gives "pair". In the next line the range
      // test must stay first, as it keeps an unknown name from indexing o.l2.
      const int group = group_named(a.substr(5));
      ok = group < GROUP_COUNT && parse_number(value, &o.l2[group]) && o.l2[group] >= 0;
    } else {
      std::fprintf(stderr, "learn: unknown option '%s'\n", argv[i - 1]);
      return usage();
    }
    if (!ok) {
      std::fprintf(stderr, "learn: bad value '%s' for %s\n", value, argv[i - 1]);
      return 2;
    }
  }
  if (!data || !out) return usage();
  init_geometry();
  if (!use_keys(nullptr)) return 1;
  // 1. Samples.
  const auto start = std::chrono::steady_clock::now();
  init_factor_layout();
  TrainingSet train, held_out;
  LoadStats stats;
  std::string error;
  if (!load_training_data(data, rules, holdout_every, &train, &held_out, &stats, &error)) {
    std::fprintf(stderr, "learn: %s\n", error.c_str());
    return 1;
  }
  std::printf("data: %lld games (%lld bad lines), %lld positions; kept %lld (skipped: %lld before ply %d, "
              "%lld in check, %lld mate labels); %lld moved to a quiet leaf\n",
              static_cast<long long>(stats.games), static_cast<long long>(stats.bad_lines),
              static_cast<long long>(stats.positions), static_cast<long long>(stats.kept),
              static_cast<long long>(stats.early), rules.min_ply, static_cast<long long>(stats.in_check),
              static_cast<long long>(stats.mate), static_cast<long long>(stats.moved_to_leaf));
  // These samples join `train` alone, never `held_out`, so the held-out loss is measured on games
  // of DATA whatever position files are added.
  for (const char* file : position_files) {
    LoadStats more;
    if (!load_training_positions(file, rules, holdout_every, position_results, &train, &more, &error)) {
      std::fprintf(stderr, "learn: %s\n", error.c_str());
      return 1;
    }
    std::printf("positions %s: %lld (%lld bad lines, %lld from held-out games left out); kept %lld "
                "(skipped: %lld in check, %lld mate labels); %lld moved to a quiet leaf%s\n",
                file, static_cast<long long>(more.positions), static_cast<long long>(more.bad_lines),
                static_cast<long long>(more.left_out), static_cast<long long>(more.kept),
                static_cast<long long>(more.in_check), static_cast<long long>(more.mate),
                static_cast<long long>(more.moved_to_leaf), position_results ? "" : "; targets: labels alone");
  }
  std::printf("samples: %zu training, %zu held out; extraction %.1f s\n", train.size(), held_out.size(),
              seconds_since(start));
  // Tested after the position files are in, so a DATA file that yields no training sample is
  // accepted when they supply some.
  if (train.size() == 0) {
    std::fprintf(stderr, "learn: no training positions\n");
    return 1;
  }
  // 2. The label scale.
  if (!fixed_k) {
    std::vector<LabelResult> pairs;
    pairs.reserve(train.size());
    // The fit sets labels against game results, so samples without a result are left out of it;
    // they stay in the training set.
    for (const TrainingSample& s : train.samples)
      if (s.result != NO_RESULT) pairs.push_back({s.label, s.result});
    o.k = fit_label_scale(pairs);
  }
  std::printf("K %.1f centipawns%s; label weight %.2f\n", o.k, fixed_k ? " (given)" : " (fitted)",
              o.label_weight);
  // 3. Start and reference losses.
  std::vector<float> params = initial_parameters();
  if (init) {
    std::vector<int32_t> loaded;
    if (!read_compact_weights(init, &loaded, &error)) {
      std::fprintf(stderr, "learn: %s\n", error.c_str());
      return 1;
    }
    // The compact file holds integers while training moves the parameters in fractions, hence the
    // floats.
    for (size_t p = 0; p < params.size(); ++p) params[p] = static_cast<float>(loaded[p]);
  }
  const FactorLayout& layout = factor_layout();
  std::printf("parameters: %d", layout.size());
  // A group's size is the distance to the next group's start, so group_begin has an entry past the
  // last group: starts 0, 10, 25 give sizes 10 and 15.
  for (int g = 0; g < GROUP_COUNT; ++g)
    std::printf(" %s %d", factor_group_name(g), layout.group_begin[g + 1] - layout.group_begin[g]);
  std::printf("\n");
  // The constant is the mean target of the training samples, not of the held-out ones, so this
  // reference learns nothing from the games it is scored on. Neither reference depends on
  // `params`, so both are computed once and repeated in the epoch lines.
  const double constant = constant_loss(held_out, o, mean_target(train, o));
  const double material = material_loss(held_out, o);
  std::printf("held-out loss: constant %.5f, material %.5f, the labels themselves %.5f, start %.5f\n",
              constant, material, label_loss(held_out, o), mean_loss(params, held_out, o, o.threads));
  // Pushes the lines out before the long training starts, as the flush after each epoch does, so
  // that progress shows when stdout is a file or a pipe.
  std::fflush(stdout);
  // 4. Epochs.
  const auto training = std::chrono::steady_clock::now();
  // Trains `params` in place and calls back with the losses of an epoch; the return value is the
  // epoch whose weights were kept.
  const int kept = train_parameters(&params, train, held_out, o, [&](const EpochReport& r) {
    // Time since training began, not since the last epoch, so the rate is an average over the
    // epochs so far: 1000000 samples after epoch 3 in 60 s on 4 threads give 1000000 * 3 / 60 / 4
    // = 12500.
    const double t = seconds_since(training);
    std::printf("epoch %d: train %.5f held-out %.5f (constant %.5f material %.5f) %.1f s, %.0f positions/s/thread\n",
                r.epoch, r.train_loss, r.held_loss, constant, material, t,
                static_cast<double>(train.size()) * r.epoch / t / o.threads);
    std::fflush(stdout);
  });
  if (o.keep_best && kept > 0) std::printf("kept epoch %d (lowest held-out loss)\n", kept);
  // 5. Quantised output.
  const std::vector<int32_t> quantised = quantise_parameters(params);
  // Turns the integers back into floats so that mean_loss scores exactly the values about to be
  // written; the gap to the kept epoch's held-out loss is the cost of rounding.
  std::vector<float> rounded(quantised.begin(), quantised.end());
  std::printf("held-out loss after quantisation %.5f\n", mean_loss(rounded, held_out, o, o.threads));
  // The first use of `out` as a file, so a run that stops earlier leaves an existing one as it
  // was.
  if (!write_compact_weights(out, quantised, &error)) {
    std::fprintf(stderr, "learn: %s\n", error.c_str());
    return 1;
  }
  std::printf("wrote %s\n", out);
  return 0;
}
