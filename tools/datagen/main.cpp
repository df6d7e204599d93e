// muravo-datagen: labels positions with libosl's quiescence search, and relabels shards
// with a deeper search (libosl's or the engine's own).
//   relabel DATA [--games N]
//   label-games GAMES --out FILE
//   walk DATA|SHARD --out FILE [--seed S] [--threads T] [--walks-per-position W]
//        [--length L] [--margin CP] [--min-ply P] [--every N]
//   selfplay --out DIR --games N [--seed S] [--nodes K] [--fv FILE] [--book FILE] ... [--merge FILE]
//   merge DIR --out FILE [--games N]
//   label IN.shard --out OUT.shard --by osl-search|own-search [--nodes N | --depth D] [--fv FILE]
//         [--threads T] [--first R --count C]
//   join IN.shard... --out OUT.shard
// Built with MURAVO_MPI (muravo-datagen-mpi), selfplay runs as the ranks of an
// MPI job: each rank plays its own chunks, rank 0 adds up and merges.
#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdint>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "files/whole_file.h"
#include "tools/datagen/labeller.h"
#include "tools/datagen/relabel.h"
#include "tools/common/progress.h"
#include "tools/datagen/selfplay_run.h"
#include "tools/datagen/shard_labelling.h"
#include "tools/datagen/walk_runner.h"

#ifdef MURAVO_MPI
#include <mpi.h>
#endif

namespace {
using Clock = std::chrono::steady_clock;

// Gives back 2 so that a command can end with "return usage()". Status 2 stands for a command line
// that cannot be used, while a failure during the work, such as a games file that does not open,
// gives 1.
int usage() {
  std::fprintf(stderr,
               "usage: muravo-datagen relabel DATA [--games N]\n"
               "       muravo-datagen label-games GAMES --out FILE\n"
               "              labels every position of RESULT<TAB>MOVES lines as labelled games\n"
               "       muravo-datagen walk DATA|SHARD --out FILE [--seed S] [--threads T] [--walks-per-position W]\n"
               "              [--length L] [--margin CP] [--min-ply P] [--every N]\n"
               "       muravo-datagen selfplay --out DIR --games N [--seed S] [--nodes K] [--fv FILE]\n"
               "              [--book FILE] [--book-plies N] [--random-moves N] [--random-window N]\n"
               "              [--near-best PERCENT] [--near-best-margin CP] [--near-best-tries N]\n"
               "              [--resign CP] [--max-plies N] [--chunk-games G] [--rank R --ranks N]\n"
               "              [--merge FILE]\n"
               "       muravo-datagen merge DIR --out FILE [--games N]\n"
               "       muravo-datagen label IN.shard --out OUT.shard --by osl-search|own-search\n"
               "              (--nodes N | --depth D) [--fv FILE] [--threads T] [--first R] [--count C]\n"
               "              new labels by a search, every other byte kept; own-search needs --fv\n"
               "              (an expanded fv.bin); osl-search's depth D is libosl's limit D*200\n"
               "       muravo-datagen join IN.shard... --out OUT.shard\n");
  return 2;
}

// Whole-text integer in [lo, hi]; a message on stderr otherwise.
template <class T>
bool parse_option(const char* name, const char* text, T lo, T hi, T* out) {
  // from_chars skips no spaces and takes no plus sign, and it stops at the first character that
  // does not fit. The end pointer must therefore reach the end of the text: "12x" parses as 12 but
  // stops at the x and is refused. For an unsigned T a minus sign is refused too. *out is written
  // only on success, so a default set by the caller survives a bad value.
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

// The value after the option argv[*i], with *i moved onto it; nullptr, with a
// message, when the option ends the line.
const char* option_value(int argc, char** argv, int* i) {
  // Moving *i onto the value means the caller's own ++i then lands on the next option. The caller
  // must save argv[*i] as the option's name before the call. The value is taken as it stands, even
  // when it begins with dashes.
  if (*i + 1 >= argc) {
    std::fprintf(stderr, "option '%s' needs a value\n", argv[*i]);
    return nullptr;
  }
  return argv[++*i];
}

// The steady clock never runs backwards, so the result is not negative even when the system time
// is changed during a run.
double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Opens the games file and loads the weights; a message on stderr on failure.
bool open_games_and_weights(const char* games_path, std::ifstream& in) {
  // The file is tried before the weights, so a mistyped path is reported without waiting for them.
  // The stream is left open at its start for the caller.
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

// Progress of a labelling run over games, on stderr every 10 s.
std::function<void(const RelabelStats&)> games_progress() {
  const Clock::time_point start = Clock::now();
  // The closure owns copies of both times, so it stays valid after this function returns. It must
  // be mutable because last_report changes from call to call.
  return [start, last_report = start](const RelabelStats& now) mutable {
    if (seconds_since(last_report) < 10) return;
    last_report = Clock::now();
    // The division is sound because last_report begins equal to start: a line is printed only once
    // at least 10 seconds have passed, so the divisor cannot be near zero.
    std::fprintf(stderr, "%lld games, %lld positions, %.0f positions/s\n", static_cast<long long>(now.games),
                 static_cast<long long>(now.positions), now.positions / seconds_since(start));
  };
}

// Silent when no game was skipped. Only the first reason is kept in the stats, so it stands for
// all the skipped games in the message.
void print_skipped(const RelabelStats& s) {
  if (s.skipped > 0)
    std::fprintf(stderr, "%lld games skipped, the first: %s\n", static_cast<long long>(s.skipped),
                 s.first_error.c_str());
}

int relabel(int argc, char** argv) {
  if (argc < 2) return usage();
  // -1 marks "no --games given". The parser accepts 0 and up, so no typed value can be mistaken
  // for it.
  int64_t games = -1;
  for (int i = 2; i < argc; ++i) {
    // A trailing "--games" without a number fails this test and falls to the else branch, which is
    // why that message says "unknown or incomplete".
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
  const RelabelStats s = relabel_games(in, games, labeller, games_progress());
  const double elapsed = seconds_since(start);
  print_skipped(s);
  // With no positions read, both quotients would divide by zero, so they print as 0. Otherwise 39
  // identical labels of 40 give 97.500%. The result goes to stdout and the timing to stderr, so
  // the result can be piped on its own.
  std::printf("games %lld positions %lld identical %lld (%.3f%%) mean-abs-diff %.3f max-abs-diff %d\n",
              static_cast<long long>(s.games), static_cast<long long>(s.positions),
              static_cast<long long>(s.identical), s.positions ? 100.0 * s.identical / s.positions : 0.0,
              s.positions ? static_cast<double>(s.sum_abs_diff) / s.positions : 0.0, s.max_abs_diff);
  std::fprintf(stderr, "%.1f s, %.0f positions/s\n", elapsed, s.positions / elapsed);
  return 0;
}

int label_games_command(int argc, char** argv) {
  // dispatch has shifted the arguments by one, so argv[0] is the command's name, argv[1] GAMES,
  // argv[2] "--out" and argv[3] FILE. That makes exactly four, in this fixed order.
  if (argc != 4 || std::strcmp(argv[2], "--out") != 0) return usage();
  std::ifstream in;
  if (!open_games_and_weights(argv[1], in)) return 1;
  Labeller labeller;
  // The labelled games are gathered in memory and handed over in one write after the last game, so
  // an earlier failure leaves the output file untouched. Memory use grows with the size of the
  // output.
  std::ostringstream out;
  const RelabelStats s = label_games(in, out, labeller, games_progress());
  std::string error;
  if (!write_whole_file(argv[3], out.str(), &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  print_skipped(s);
  std::printf("games %lld positions %lld skipped %lld\n", static_cast<long long>(s.games),
              static_cast<long long>(s.positions), static_cast<long long>(s.skipped));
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
    // Each walk option takes a value, so one test before the names covers them all. The branches
    // below can then read argv[++i] without checking the bounds again.
    if (!has_value) {
      std::fprintf(stderr, "option '%s' needs a value\n", name);
      return usage();
    } else if (!std::strcmp(name, "--out")) {
      out_path = argv[++i];
    } else if (!std::strcmp(name, "--seed")) {
      // The type is spelled out because the literal 0 is an int and UINT64_MAX is not, so T could
      // not be deduced. In the branches with plain int limits T is deduced as int, and the target
      // must be an int as well.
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
    // parse_option has already named the bad value and its range, so the run ends without the long
    // usage text.
    if (!ok) return 2;
  }
  if (out_path.empty()) {
    std::fprintf(stderr, "walk needs --out FILE\n");
    return usage();
  }
  std::ifstream in;
  if (!open_games_and_weights(argv[1], in)) return 1;
  // A shard (the self-play data) walks from its records; anything else is read as labelled games.
  char magic[8] = {};
  // The array has no terminating zero, so the view is given its length. A file shorter than eight
  // bytes makes the read fail, which also selects the labelled-games path.
  const bool shard = in.read(magic, sizeof magic) && std::string_view(magic, sizeof magic) == "MRVSHARD";
  // A short file leaves the fail bit set, and seekg would then do nothing, so the state is cleared
  // first. Going back to 0 matters for labelled games: without it the first line would lose its
  // first eight characters.
  in.clear();
  in.seekg(0);
  PositionShardReader shard_in;
  std::string error;
  if (shard && !shard_in.open(argv[1], &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  // Opening truncates an existing file, so it waits until the input has been opened and, for a
  // shard, accepted by its reader.
  std::ofstream out(out_path, std::ios::binary);
  if (!out) {
    std::fprintf(stderr, "cannot write %s\n", out_path.c_str());
    return 1;
  }
  const Clock::time_point start = Clock::now();
  Clock::time_point last_report = start;
  // Captures by reference, which holds because the lambda is used only while this function runs.
  // It is called far more often than it prints: the test on last_report lets a line through at
  // most every 30 seconds.
  const auto report = [&](const WalkRunStats& now) {
    if (seconds_since(last_report) < 30) return;
    last_report = Clock::now();
    const double rate = now.counts.written / seconds_since(start);
    if (!shard) {
      std::fprintf(stderr, "%lld games, %lld positions written, %.1f positions/s\n",
                   static_cast<long long>(now.games), static_cast<long long>(now.counts.written), rate);
      return;
    }
    // The share of records read so far; the max keeps an empty shard from dividing by zero. The
    // time left assumes a steady pace: with a quarter done after 60 s it is 60 * 0.75 / 0.25 = 180
    // s. At zero progress there is no pace yet, and 0 is printed.
    const double done = static_cast<double>(shard_in.read()) / std::max<uint64_t>(shard_in.count(), 1);
    std::fprintf(stderr, "%lld games, %llu of %llu records (%.1f%%), %lld positions written, %.1f positions/s, %.0f s left\n",
                 static_cast<long long>(now.games), static_cast<unsigned long long>(shard_in.read()),
                 static_cast<unsigned long long>(shard_in.count()), 100 * done,
                 static_cast<long long>(now.counts.written), rate,
                 done > 0 ? seconds_since(start) * (1 - done) / done : 0.0);
  };
  // run_walks returns its stats, but run_shard_walks returns only success or failure, so s is
  // filled from inside the callback and ends as the stats of the last call. The copy comes before
  // report, whose early return would otherwise leave s out of date.
  WalkRunStats s;
  if (!shard) {
    s = run_walks(in, out, options, threads, std::cerr, report);
  } else if (!run_shard_walks(shard_in, out, options, threads, std::cerr, [&](const WalkRunStats& now) {
               s = now;
               report(now);
             }, &error)) {
    std::fprintf(stderr, "%s: %s\n", argv[1], error.c_str());
    return 1;
  }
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

// The ranks of this run: MPI's when built for it, else the --rank/--ranks options.
struct Ranks {
  // The defaults describe a single process, rank 0 of 1. mpi is set in main, and only in the MPI
  // build; code that must talk to other processes tests it first.
  int rank = 0, size = 1;
  bool mpi = false;
};

// Sums a report over the ranks onto rank 0 (the report itself without MPI).
RankReport total_report(const RankReport& mine, const Ranks& ranks) {
  // Starting from a copy makes the plain build return the rank's own report unchanged.
  RankReport total = mine;
#ifdef MURAVO_MPI
  if (ranks.mpi) {
    // One array carries the whole report through a single reduction: slots 0 to 4 hold the
    // counters, 5 to 10 the six game ends, 11 to 14 the four results. The packing here and the
    // unpacking below must use the same offsets, and a new counter shifts the later ones.
    constexpr int N = 5 + 6 + 4;
    int64_t in[N] = {mine.chunks_played, mine.chunks_skipped, mine.games, mine.positions, mine.nodes};
    for (int i = 0; i < 6; ++i) in[5 + i] = mine.ends[i];
    for (int i = 0; i < 4; ++i) in[11 + i] = mine.results[i];
    int64_t out[N] = {};
    // A collective call: every rank has to reach it, or the others may wait without end. Only rank
    // 0 receives the sums; elsewhere out stays zero, so the returned total is meaningful on rank 0
    // alone.
    MPI_Reduce(in, out, N, MPI_INT64_T, MPI_SUM, 0, MPI_COMM_WORLD);
    total.chunks_played = out[0];
    total.chunks_skipped = out[1];
    total.games = out[2];
    total.positions = out[3];
    total.nodes = out[4];
    for (int i = 0; i < 6; ++i) total.ends[i] = out[5 + i];
    for (int i = 0; i < 4; ++i) total.results[i] = out[11 + i];
  }
#else
  (void)ranks;
#endif
  return total;
}

// True on every rank when `ok` holds on every rank; also keeps the ranks together.
bool all_ranks(bool ok, const Ranks& ranks) {
#ifdef MURAVO_MPI
  if (ranks.mpi) {
    // The minimum of ones and zeros acts as a logical "and": 1, 1, 0 gives 0. Unlike MPI_Reduce,
    // the result reaches every rank, so all of them take the same branch afterwards.
    int mine = ok ? 1 : 0, all = 0;
    MPI_Allreduce(&mine, &all, 1, MPI_INT, MPI_MIN, MPI_COMM_WORLD);
    return all == 1;
  }
#else
  (void)ranks;
#endif
  return ok;
}

// ranks is passed by value, so --rank and --ranks change this copy and not the one in main.
int selfplay(int argc, char** argv, Ranks ranks) {
  SelfplayJob job;
  SelfplayOptions& o = job.options;
  std::string merge_path;
  bool games_given = false, rank_given = false, ranks_given = false;
  for (int i = 1; i < argc; ++i) {
    const char* name = argv[i];
    const char* value = option_value(argc, argv, &i);
    if (value == nullptr) return usage();
    bool ok = true;
    // Text options are stored as they are and numbers go through parse_option. The chained
    // assignments, as in "ok = games_given = ...", record both that the value was good and that
    // the option was present, which the checks after the loop need.
    if (!std::strcmp(name, "--out")) job.dir = value;
    else if (!std::strcmp(name, "--fv")) job.weights = value;
    else if (!std::strcmp(name, "--book")) job.book = value;
    else if (!std::strcmp(name, "--merge")) merge_path = value;
    else if (!std::strcmp(name, "--games")) ok = games_given = parse_option<int64_t>(name, value, 1, UINT32_MAX, &job.games);
    else if (!std::strcmp(name, "--seed")) ok = parse_option<uint64_t>(name, value, 0, UINT64_MAX, &o.seed);
    else if (!std::strcmp(name, "--nodes")) ok = parse_option<int32_t>(name, value, 1, INT32_MAX, &o.nodes);
    else if (!std::strcmp(name, "--book-plies")) ok = parse_option(name, value, 0, 200, &o.book_plies);
    else if (!std::strcmp(name, "--random-moves")) ok = parse_option(name, value, 0, 200, &o.random_moves);
    else if (!std::strcmp(name, "--random-window")) ok = parse_option(name, value, 0, 200, &o.random_window);
    else if (!std::strcmp(name, "--near-best")) ok = parse_option(name, value, 0, 100, &o.near_best_percent);
    else if (!std::strcmp(name, "--near-best-margin")) ok = parse_option(name, value, 0, 100000, &o.near_best_margin);
    else if (!std::strcmp(name, "--near-best-tries")) ok = parse_option(name, value, 1, 100, &o.near_best_tries);
    else if (!std::strcmp(name, "--resign")) ok = parse_option(name, value, 1, 1000000, &o.resign_cp);
    else if (!std::strcmp(name, "--max-plies")) ok = parse_option(name, value, 1, 60000, &o.max_plies);
    else if (!std::strcmp(name, "--chunk-games")) ok = parse_option(name, value, 1, 1000000, &job.chunk_games);
    else if (!std::strcmp(name, "--rank")) ok = rank_given = parse_option(name, value, 0, 1000000, &ranks.rank);
    else if (!std::strcmp(name, "--ranks")) ok = ranks_given = parse_option(name, value, 1, 1000000, &ranks.size);
    else {
      std::fprintf(stderr, "unknown option '%s'\n", name);
      return usage();
    }
    if (!ok) return 2;
  }
  if (job.dir.empty() || !games_given) {
    std::fprintf(stderr, "selfplay needs --out DIR and --games N\n");
    return usage();
  }
  // Each MPI process receives the same command line, so a --rank given there would make all of
  // them claim the same share of the games.
  if (ranks.mpi && (rank_given || ranks_given)) {
    std::fprintf(stderr, "--rank and --ranks come from MPI in this program\n");
    return 2;
  }
  // Ranks count from 0: with --ranks 3 the valid ones are 0, 1 and 2, and --rank 3 is refused. One
  // option without the other is refused as well.
  if (rank_given != ranks_given || ranks.rank >= ranks.size) {
    std::fprintf(stderr, "--rank R and --ranks N go together, with R below N\n");
    return 2;
  }
  // Separately started processes know nothing of each other's end, so none of them can tell when
  // the merge may begin. Under MPI it is allowed, because rank 0 merges only after all_ranks has
  // heard from every rank.
  if (!ranks.mpi && ranks.size > 1 && !merge_path.empty()) {
    std::fprintf(stderr, "--merge needs every rank's games: run merge once all ranks are done\n");
    return 2;
  }

  // 1. The engine, the teacher and the folder.
  std::string error;
  // The chain stops at the first step that fails, so error holds that step's reason and the later
  // steps do not run.
  bool ok = prepare_selfplay_engine(job.weights, job.book, &error) && Labeller::load_weights(&error) &&
            open_selfplay_dir(job, ranks.rank, &error);
  if (!ok) std::fprintf(stderr, "rank %d: %s\n", ranks.rank, error.c_str());
  // A rank that failed must not return on its own, since the others would then wait for it in the
  // next collective call. All ranks agree here and leave together.
  if (!all_ranks(ok, ranks)) return 1;
  if (job.weights.empty() && ranks.rank == 0)
    std::fprintf(stderr, "no --fv: the engine plays with zero weights (material only)\n");

  // 2. This rank's games, with progress on stderr.
  Labeller labeller;
  // Started after the preparation, so that loading weights does not lower the rates reported
  // below.
  const Clock::time_point start = Clock::now();
  Clock::time_point last_report = start;
  RankReport mine;
  // The time left scales this rank's pace so far: 200 games in 100 s with 300 left gives 300 * 100
  // / 200 = 150 s. Until the first game is finished the divisor is held at 1.
  ok = run_selfplay_rank(job, ranks.rank, ranks.size, labeller, &mine, [&](const RankReport& now, int64_t left) {
    if (seconds_since(last_report) < 30) return;
    last_report = Clock::now();
    const double elapsed = seconds_since(start);
    std::fprintf(stderr,
                 "rank %d: %lld games played, %lld left, %lld positions, %.1f positions/s, %.2f games/s, "
                 "%.0f s left\n",
                 ranks.rank, static_cast<long long>(now.games), static_cast<long long>(left),
                 static_cast<long long>(now.positions), now.positions / elapsed, now.games / elapsed,
                 left * elapsed / std::max<int64_t>(now.games, 1));
  }, &error);
  // Reports the failure but does not return yet: this rank still has to take part in the two
  // collective steps below.
  if (!ok) std::fprintf(stderr, "rank %d: %s\n", ranks.rank, error.c_str());
  // This rank's own rate, before it waits for the others: the figure per core.
  const double own = seconds_since(start);
  std::fprintf(stderr, "rank %d: %lld games, %lld positions in %.1f s, %.1f positions/s\n", ranks.rank,
               static_cast<long long>(mine.games), static_cast<long long>(mine.positions), own,
               own > 0 ? mine.positions / own : 0.0);
  const bool all_ok = all_ranks(ok, ranks);
  const double elapsed = seconds_since(start);  // the slowest rank's time: all_ranks waited for it
  // Every rank must make this call, so it stands before the return of the ranks other than 0.
  // all_ok is equal on all ranks, so the failure exit after it is also taken by all or by none.
  const RankReport total = total_report(mine, ranks);
  if (!all_ok) return 1;

  // 3. The totals, and the merged shard.
  if (ranks.rank != 0) return 0;
  std::fprintf(stderr,
               "%lld games in %lld chunks played (%lld chunks done before), %lld positions, %lld nodes; "
               "%.1f s, %.1f positions/s, %.1f positions/s per rank over %d rank%s\n",
               static_cast<long long>(total.games), static_cast<long long>(total.chunks_played),
               static_cast<long long>(total.chunks_skipped), static_cast<long long>(total.positions),
               static_cast<long long>(total.nodes), elapsed, total.positions / elapsed,
               total.positions / elapsed / ranks.size, ranks.size, ranks.size == 1 ? "" : "s");
  std::fprintf(stderr, "ends:");
  // The index is the numeric value of GameEnd, and likewise of GameResult in the next loop. The
  // limits 6 and 4 match the slots that total_report sums, so a new enum value needs a change in
  // both places.
  for (int e = 0; e < 6; ++e)
    std::fprintf(stderr, " %s %lld", game_end_name(static_cast<GameEnd>(e)), static_cast<long long>(total.ends[e]));
  std::fprintf(stderr, "; results:");
  for (int r = 0; r < 4; ++r)
    std::fprintf(stderr, " %s %lld", game_result_name(static_cast<GameResult>(r)),
                 static_cast<long long>(total.results[r]));
  std::fprintf(stderr, "\n");
  // From here on only rank 0 is running this function, so the merged file has a single writer.
  if (merge_path.empty()) return 0;
  uint64_t records = 0;
  if (!merge_selfplay(job.dir, job.games, merge_path, &records, &error)) {
    std::fprintf(stderr, "merge: %s\n", error.c_str());
    return 1;
  }
  std::fprintf(stderr, "merged %llu positions into %s\n", static_cast<unsigned long long>(records), merge_path.c_str());
  return 0;
}

int merge(int argc, char** argv) {
  if (argc < 2) return usage();
  std::string out;
  // -1 is passed on when --games is absent; typed values start at 1, so the two cases stay
  // distinct.
  int64_t games = -1;
  for (int i = 2; i < argc; ++i) {
    if (i + 1 >= argc) {
      std::fprintf(stderr, "option '%s' needs a value\n", argv[i]);
      return usage();
    }
    if (!std::strcmp(argv[i], "--out")) {
      out = argv[++i];
    } else if (!std::strcmp(argv[i], "--games")) {
      if (!parse_option<int64_t>("--games", argv[++i], 1, UINT32_MAX, &games)) return 2;
    } else {
      std::fprintf(stderr, "unknown option '%s'\n", argv[i]);
      return usage();
    }
  }
  if (out.empty()) {
    std::fprintf(stderr, "merge needs --out FILE\n");
    return usage();
  }
  std::string error;
  uint64_t records = 0;
  if (!merge_selfplay(argv[1], games, out, &records, &error)) {
    std::fprintf(stderr, "merge: %s\n", error.c_str());
    return 1;
  }
  std::fprintf(stderr, "merged %llu positions into %s\n", static_cast<unsigned long long>(records), out.c_str());
  return 0;
}

int label(int argc, char** argv) {
  if (argc < 2) return usage();
  ShardLabelJob job;
  job.in = argv[1];
  // An alias into job: what the options store through t is what label_shard later receives with
  // the job.
  TeacherOptions& t = job.teacher;
  std::string by;
  int64_t first = 0;
  for (int i = 2; i < argc; ++i) {
    const char* name = argv[i];
    const char* value = option_value(argc, argv, &i);
    if (value == nullptr) return usage();
    bool ok = true;
    if (!std::strcmp(name, "--out")) job.out = value;
    else if (!std::strcmp(name, "--by")) by = value;
    else if (!std::strcmp(name, "--fv")) t.weights = value;
    else if (!std::strcmp(name, "--nodes")) ok = parse_option<int64_t>(name, value, 1, INT32_MAX, &t.nodes);
    else if (!std::strcmp(name, "--depth")) ok = parse_option(name, value, 1, 60, &t.depth);
    else if (!std::strcmp(name, "--threads")) ok = parse_option(name, value, 1, 256, &job.threads);
    else if (!std::strcmp(name, "--first")) ok = parse_option<int64_t>(name, value, 0, INT64_MAX, &first);
    else if (!std::strcmp(name, "--count")) ok = parse_option<int64_t>(name, value, 0, INT64_MAX, &job.count);
    else {
      std::fprintf(stderr, "unknown option '%s'\n", name);
      return usage();
    }
    if (!ok) return 2;
  }
  // Parsed as a signed number with a lower limit of 0, so the conversion to unsigned keeps its
  // value.
  job.first = static_cast<uint64_t>(first);
  if (job.out.empty()) {
    std::fprintf(stderr, "label needs --out FILE\n");
    return usage();
  }
  // These checks wait until all options are read, because --by and --fv may come in either order.
  if (by == "osl-search") {
    t.kind = TeacherKind::OSL_SEARCH;
    if (!t.weights.empty()) {
      std::fprintf(stderr, "--fv is for own-search: osl-search uses gpsshogi-data's evaluation\n");
      return 2;
    }
  } else if (by == "own-search") {
    t.kind = TeacherKind::OWN_SEARCH;
    if (t.weights.empty()) {
      std::fprintf(stderr, "own-search needs --fv FILE (an expanded fv.bin)\n");
      return 2;
    }
    // The temporary stream only tests that the file can be opened; it is closed again at once, and
    // the weights are read later.
    if (!std::ifstream(t.weights, std::ios::binary)) {
      std::fprintf(stderr, "cannot read %s\n", t.weights.c_str());
      return 2;
    }
  } else {
    std::fprintf(stderr, "label needs --by osl-search or --by own-search\n");
    return usage();
  }
  // Equal truth values mean that both limits were given or neither. --nodes 1000 with --depth 5 is
  // refused, and so is a line with no limit; the parser lets only values from 1 up through, so a
  // given limit always counts as above zero.
  if ((t.nodes > 0) == (t.depth > 0)) {
    std::fprintf(stderr, "label needs one of --nodes N and --depth D\n");
    return 2;
  }
  std::string error;
  // The input is judged before the teacher is prepared, so a shard that is refused ends the run
  // early.
  if (check_label_input(job, &error) != LabelFault::NONE) {
    std::fprintf(stderr, "label: %s\n", error.c_str());
    return 2;
  }
  if (!prepare_teacher(t, &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    // The weights of own-search come from the command line, so a failure there gets status 2, as
    // bad input does. osl-search uses installed data, and its failure gives 1.
    return t.kind == TeacherKind::OWN_SEARCH ? 2 : 1;
  }
  ShardLabelReport r;
  const Clock::time_point start = Clock::now();
  // Created in the first callback, since the total is known only there. If label_shard fails
  // before calling back, the pointer stays null, hence the test before finish, which must close an
  // open terminal line before other text is printed.
  std::unique_ptr<Progress> progress;
  const LabelFault f = label_shard(job, &r, [&](uint64_t done, uint64_t total) {
    if (!progress) progress = std::make_unique<Progress>("label", "records", static_cast<double>(total));
    progress->update(static_cast<double>(done));
  }, &error);
  if (progress) progress->finish();
  if (f != LabelFault::NONE) {
    std::fprintf(stderr, "label: %s\n", error.c_str());
    return f == LabelFault::INPUT ? 2 : 1;
  }
  const double elapsed = seconds_since(start);
  // The average of nodes is guarded because a run may search no record at all. The last rate
  // divides by the threads: 600 records in 60 s on 4 threads are 10 records/s and 2.5 per thread.
  std::fprintf(stderr,
               "labelled %llu records into %s (%llu searched, %llu without a legal move, %llu kept as they "
               "were; %llu mate labels), %.0f nodes a search; %.1f s, %.2f records/s, %.2f records/s per thread\n"
               "old against new label: mean abs diff %.1f cp, correlation %.4f; without mate labels (%llu "
               "records): %.1f cp, %.4f\n",
               static_cast<unsigned long long>(r.records), job.out.c_str(),
               static_cast<unsigned long long>(r.searched), static_cast<unsigned long long>(r.mated),
               static_cast<unsigned long long>(r.kept), static_cast<unsigned long long>(r.mate_labels),
               r.searched ? static_cast<double>(r.nodes) / r.searched : 0.0, elapsed, r.records / elapsed,
               r.records / elapsed / job.threads, r.all.mean_abs_diff(), r.all.correlation(),
               static_cast<unsigned long long>(r.no_mates.records), r.no_mates.mean_abs_diff(),
               r.no_mates.correlation());
  return 0;
}

int join(int argc, char** argv) {
  std::vector<std::string> inputs;
  std::string out;
  for (int i = 1; i < argc; ++i) {
    // Shards and --out may be mixed in any order, and the shards keep the order in which they were
    // typed. An argument beginning with two dashes is taken as an option, so a shard with such a
    // name needs a path in front, as in "./--name".
    if (!std::strcmp(argv[i], "--out")) {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "option '--out' needs a value\n");
        return usage();
      }
      out = argv[++i];
    } else if (argv[i][0] == '-' && argv[i][1] == '-') {
      std::fprintf(stderr, "unknown option '%s'\n", argv[i]);
      return usage();
    } else {
      inputs.push_back(argv[i]);
    }
  }
  if (out.empty() || inputs.empty()) {
    std::fprintf(stderr, "join needs shards and --out FILE\n");
    return usage();
  }
  uint64_t records = 0;
  std::string error;
  const LabelFault f = join_shards(inputs, out, &records, &error);
  if (f != LabelFault::NONE) {
    std::fprintf(stderr, "join: %s\n", error.c_str());
    // As in label, a fault of the input gives 2 and any other fault gives 1, so a script can tell
    // them apart.
    return f == LabelFault::INPUT ? 2 : 1;
  }
  std::fprintf(stderr, "joined %llu records of %zu shards into %s\n", static_cast<unsigned long long>(records),
               inputs.size(), out.c_str());
  return 0;
}

int dispatch(int argc, char** argv, const Ranks& ranks) {
  // With several ranks only rank 0 prints the usage text, so it appears once; the others return
  // the same status silently.
  if (argc < 2) return ranks.rank == 0 ? usage() : 2;
  // Tested before the check on the number of ranks, as this is the one command that may run with
  // more than one. Passing argc - 1 and argv + 1 makes the command's own name its argv[0], so its
  // arguments begin at 1.
  if (!std::strcmp(argv[1], "selfplay")) return selfplay(argc - 1, argv + 1, ranks);
  // Here size can exceed 1 only through MPI, since --ranks is read inside selfplay. An MPI job of
  // a single rank may still run the other commands.
  if (ranks.size > 1) {
    if (ranks.rank == 0) std::fprintf(stderr, "only selfplay runs as several ranks\n");
    return 2;
  }
  if (!std::strcmp(argv[1], "relabel")) return relabel(argc - 1, argv + 1);
  if (!std::strcmp(argv[1], "walk")) return walk(argc - 1, argv + 1);
  if (!std::strcmp(argv[1], "label-games")) return label_games_command(argc - 1, argv + 1);
  if (!std::strcmp(argv[1], "merge")) return merge(argc - 1, argv + 1);
  if (!std::strcmp(argv[1], "label")) return label(argc - 1, argv + 1);
  if (!std::strcmp(argv[1], "join")) return join(argc - 1, argv + 1);
  return usage();
}
}  // namespace

int main(int argc, char** argv) {
  Ranks ranks;
#ifdef MURAVO_MPI
  // Comes before any look at the arguments, because MPI_Init is given pointers to argc and argv
  // and may change them.
  MPI_Init(&argc, &argv);
  MPI_Comm_rank(MPI_COMM_WORLD, &ranks.rank);
  MPI_Comm_size(MPI_COMM_WORLD, &ranks.size);
  ranks.mpi = true;
#endif
  // The status is kept rather than returned at once so that MPI_Finalize runs whatever the
  // outcome. For the same reason a command has to return its status here and not call exit.
  const int status = dispatch(argc, argv, ranks);
#ifdef MURAVO_MPI
  MPI_Finalize();
#endif
  return status;
}
