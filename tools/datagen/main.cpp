// muravo-datagen: labels positions with libosl's quiescence search.
//   relabel DATA [--games N]
//   walk DATA --out FILE [--seed S] [--threads T] [--walks-per-position W]
//        [--length L] [--margin CP] [--min-ply P] [--every N]
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>

#include "tools/datagen/labeller.h"
#include "tools/datagen/relabel.h"
#include "tools/datagen/walk_runner.h"

namespace {
using Clock = std::chrono::steady_clock;

int usage() {
  std::fprintf(stderr,
               "usage: muravo-datagen relabel DATA [--games N]\n"
               "       muravo-datagen walk DATA --out FILE [--seed S] [--threads T] [--walks-per-position W]\n"
               "              [--length L] [--margin CP] [--min-ply P] [--every N]\n");
  return 2;
}

// Whole-text integer in [lo, hi]; a message on stderr otherwise.
template <class T>
bool parse_option(const char* name, const char* text, T lo, T hi, T* out) {
  const std::string_view v(text);
  T value{};
  const auto r = std::from_chars(v.data(), v.data() + v.size(), value);
  if (r.ec != std::errc() || r.ptr != v.data() + v.size() || value < lo || value > hi) {
    std::fprintf(stderr, "%s: '%s' is not a number from %lld to %lld\n", name, text,
                 static_cast<long long>(lo), static_cast<long long>(hi));
    return false;
  }
  *out = value;
  return true;
}

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Opens the games file and loads the weights; a message on stderr on failure.
bool open_games_and_weights(const char* games_path, std::ifstream& in) {
  in.open(games_path);
  if (!in) {
    std::fprintf(stderr, "cannot read %s\n", games_path);
    return false;
  }
  std::string error;
  if (Labeller::load_weights(&error)) return true;
  std::fprintf(stderr, "%s\n", error.c_str());
  return false;
}

int relabel(int argc, char** argv) {
  if (argc < 2) return usage();
  int64_t games = -1;
  for (int i = 2; i < argc; ++i) {
    const bool has_value = i + 1 < argc;
    if (!std::strcmp(argv[i], "--games") && has_value) {
      if (!parse_option<int64_t>("--games", argv[++i], 0, INT64_MAX, &games)) return 2;
    } else {
      std::fprintf(stderr, "unknown or incomplete option '%s'\n", argv[i]);
      return usage();
    }
  }
  std::ifstream in;
  if (!open_games_and_weights(argv[1], in)) return 1;
  Labeller labeller;
  const Clock::time_point start = Clock::now();
  Clock::time_point last_report = start;
  const RelabelStats s = relabel_games(in, games, labeller, [&](const RelabelStats& now) {
    if (seconds_since(last_report) < 10) return;
    last_report = Clock::now();
    std::fprintf(stderr, "%lld games, %lld positions, %.0f positions/s\n", static_cast<long long>(now.games),
                 static_cast<long long>(now.positions), now.positions / seconds_since(start));
  });
  const double elapsed = seconds_since(start);
  if (s.skipped > 0)
    std::fprintf(stderr, "%lld games skipped, the first: %s\n", static_cast<long long>(s.skipped),
                 s.first_error.c_str());
  std::printf("games %lld positions %lld identical %lld (%.3f%%) mean-abs-diff %.3f max-abs-diff %d\n",
              static_cast<long long>(s.games), static_cast<long long>(s.positions),
              static_cast<long long>(s.identical), s.positions ? 100.0 * s.identical / s.positions : 0.0,
              s.positions ? static_cast<double>(s.sum_abs_diff) / s.positions : 0.0, s.max_abs_diff);
  std::fprintf(stderr, "%.1f s, %.0f positions/s\n", elapsed, s.positions / elapsed);
  return 0;
}

int walk(int argc, char** argv) {
  if (argc < 2) return usage();
  WalkOptions options;
  int threads = 1;
  std::string out_path;
  for (int i = 2; i < argc; ++i) {
    const bool has_value = i + 1 < argc;
    const char* name = argv[i];
    bool ok = true;
    if (!has_value) {
      std::fprintf(stderr, "option '%s' needs a value\n", name);
      return usage();
    } else if (!std::strcmp(name, "--out")) {
      out_path = argv[++i];
    } else if (!std::strcmp(name, "--seed")) {
      ok = parse_option<uint64_t>(name, argv[++i], 0, UINT64_MAX, &options.seed);
    } else if (!std::strcmp(name, "--threads")) {
      ok = parse_option(name, argv[++i], 1, 256, &threads);
    } else if (!std::strcmp(name, "--walks-per-position")) {
      ok = parse_option(name, argv[++i], 1, 1000, &options.walks_per_position);
    } else if (!std::strcmp(name, "--length")) {
      ok = parse_option(name, argv[++i], 1, 1000, &options.length);
    } else if (!std::strcmp(name, "--margin")) {
      ok = parse_option(name, argv[++i], 0, 100000, &options.margin);
    } else if (!std::strcmp(name, "--min-ply")) {
      ok = parse_option(name, argv[++i], 0, 100000, &options.min_ply);
    } else if (!std::strcmp(name, "--every")) {
      ok = parse_option(name, argv[++i], 1, 100000, &options.every);
    } else {
      std::fprintf(stderr, "unknown option '%s'\n", name);
      return usage();
    }
    if (!ok) return 2;
  }
  if (out_path.empty()) {
    std::fprintf(stderr, "walk needs --out FILE\n");
    return usage();
  }
  std::ifstream in;
  if (!open_games_and_weights(argv[1], in)) return 1;
  std::ofstream out(out_path, std::ios::binary);
  if (!out) {
    std::fprintf(stderr, "cannot write %s\n", out_path.c_str());
    return 1;
  }
  const Clock::time_point start = Clock::now();
  Clock::time_point last_report = start;
  const WalkRunStats s = run_walks(in, out, options, threads, std::cerr, [&](const WalkRunStats& now) {
    if (seconds_since(last_report) < 30) return;
    last_report = Clock::now();
    std::fprintf(stderr, "%lld games, %lld positions written, %.1f positions/s\n",
                 static_cast<long long>(now.games), static_cast<long long>(now.counts.written),
                 now.counts.written / seconds_since(start));
  });
  const double elapsed = seconds_since(start);
  if (!out) {
    std::fprintf(stderr, "writing %s failed\n", out_path.c_str());
    return 1;
  }
  std::fprintf(stderr,
               "%lld games (%lld malformed lines, %lld cut short), %lld walks started, %lld positions "
               "written, %lld searches; %.1f s, %.1f positions/s, %.1f searches/s\n",
               static_cast<long long>(s.games), static_cast<long long>(s.malformed),
               static_cast<long long>(s.rejected), static_cast<long long>(s.counts.starts),
               static_cast<long long>(s.counts.written), static_cast<long long>(s.counts.searches), elapsed,
               s.counts.written / elapsed, s.counts.searches / elapsed);
  return 0;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return usage();
  if (!std::strcmp(argv[1], "relabel")) return relabel(argc - 1, argv + 1);
  if (!std::strcmp(argv[1], "walk")) return walk(argc - 1, argv + 1);
  return usage();
}
