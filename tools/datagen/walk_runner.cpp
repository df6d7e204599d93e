/*
 * Reads games in batches, walks each batch on several threads, then writes the results from the
 * calling thread in input order. Workers claim jobs through an atomic counter and write only to
 * the job they claimed, so no lock is needed. Batching also bounds how many games and their output
 * are held at once.
 */
#include "tools/datagen/walk_runner.h"

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tools/datagen/labeller.h"

namespace {
struct GameJob {
  int64_t index = 0;
  std::string line;
  LabelledGame game;  // views into `line`
  std::string out;
  WalkCounts counts;
  std::string error;
  bool ok = true;
};

constexpr int kGamesPerThreadInBatch = 4;
constexpr int kReportedLines = 5;

void add(WalkCounts& total, const WalkCounts& c) {
  total.starts += c.starts;
  total.written += c.written;
  total.searches += c.searches;
}
}  // namespace

WalkRunStats run_walks(std::istream& in, std::ostream& out, const WalkOptions& options, int threads,
                       std::ostream& log, const std::function<void(const WalkRunStats&)>& progress) {
  WalkRunStats stats;
  std::vector<std::unique_ptr<Labeller>> labellers;
  for (int t = 0; t < threads; ++t) labellers.push_back(std::make_unique<Labeller>());
  std::vector<GameJob> batch(static_cast<size_t>(threads) * kGamesPerThreadInBatch);
  std::string line;
  int64_t line_number = 0;
  bool input_left = true;
  while (input_left) {
    size_t filled = 0;
    while (filled < batch.size()) {
      if (!std::getline(in, line)) {
        input_left = false;
        break;
      }
      ++line_number;
      GameJob& job = batch[filled];
      // Swapped in before parsing, because the game's views must point into the job's own line,
      // which stays put until the batch is written.
      job.line.swap(line);
      std::string error;
      if (!parse_labelled_game(job.line, &job.game, &error)) {
        if (stats.malformed++ < kReportedLines) log << "line " << line_number << " skipped: " << error << '\n';
        // The slot is not advanced, so the next line reuses it, and a malformed line takes no game
        // index.
        continue;
      }
      job.index = stats.games++;
      ++filled;
    }
    std::atomic<size_t> next{0};
    auto work = [&](Labeller& labeller) {
      for (size_t i; (i = next.fetch_add(1)) < filled;) {
        GameJob& job = batch[i];
        job.out.clear();
        job.counts = WalkCounts{};
        job.error.clear();
        job.ok = walk_game(job.game, job.index, options, labeller, &job.out, &job.counts, &job.error);
      }
    };
    std::vector<std::thread> pool;
    // The calling thread is itself a worker, using labeller 0, so threads must be at least 1 and
    // one fewer is started here.
    for (int t = 1; t < threads; ++t) pool.emplace_back(work, std::ref(*labellers[t]));
    work(*labellers[0]);
    for (std::thread& th : pool) th.join();
    for (size_t i = 0; i < filled; ++i) {
      const GameJob& job = batch[i];
      // A game cut short still contributes the lines and counts it gathered before failing.
      out << job.out;
      add(stats.counts, job.counts);
      if (!job.ok && stats.rejected++ < kReportedLines)
        log << "game " << job.index << " cut short: " << job.error << '\n';
    }
    out.flush();
    progress(stats);
  }
  return stats;
}
