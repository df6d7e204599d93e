/*
 * Runs the walks of many games on several threads and writes their lines in input order. Both
 * entry points fill a batch of jobs, from text lines or from shard records, and pass it to
 * walk_batch, then report progress. Each job carries its own input, output, counts and error, so
 * threads meet only at the counter that deals out jobs. Jobs and labellers are reused from batch
 * to batch. The thread count must be at least 1, since the calling thread works with the first
 * labeller.
 */
#include "tools/datagen/walk_runner.h"

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "position/sfen.h"
#include "tools/datagen/labeller.h"

namespace {
struct GameJob {
  int64_t index = 0;
  std::string line;
  LabelledGame game;  // views into `line`
  // A game read from a shard: its positions and result instead of `game`.
  bool from_positions = false;
  std::vector<WalkStart> starts;
  int result = 0;
  std::string out;
  WalkCounts counts;
  std::string error;
  bool ok = true;
};

// With 3 threads a batch is 12 games, whose output is held in memory until all are walked.
constexpr int kGamesPerThreadInBatch = 4;
// Applies separately to malformed lines and to games cut short; later ones are still counted but
// not logged.
constexpr int kReportedLines = 5;

void add(WalkCounts& total, const WalkCounts& c) {
  total.starts += c.starts;
  total.written += c.written;
  total.searches += c.searches;
}

// Walks the first `filled` jobs of `batch` on one thread a labeller, then writes
// their lines in order and adds up their counts.
void walk_batch(std::vector<GameJob>& batch, size_t filled, std::vector<std::unique_ptr<Labeller>>& labellers,
                const WalkOptions& options, std::ostream& out, std::ostream& log, WalkRunStats& stats) {
  std::atomic<size_t> next{0};
  auto work = [&](Labeller& labeller) {
    for (size_t i; (i = next.fetch_add(1)) < filled;) {
      GameJob& job = batch[i];
      // The job may hold the results of an earlier batch, and the walks append to out and add to
      // counts.
      job.out.clear();
      job.counts = WalkCounts{};
      job.error.clear();
      job.ok = job.from_positions
                   ? walk_positions(job.starts, job.index, job.result, options, labeller, &job.out, &job.counts,
                                    &job.error)
                   : walk_game(job.game, job.index, options, labeller, &job.out, &job.counts, &job.error);
    }
  };
  std::vector<std::thread> pool;
  for (size_t t = 1; t < labellers.size(); ++t) pool.emplace_back(work, std::ref(*labellers[t]));
  work(*labellers[0]);
  for (std::thread& th : pool) th.join();
  // Output follows the order of the batch, not the order in which threads finished. A game cut
  // short still contributes the lines it made.
  for (size_t i = 0; i < filled; ++i) {
    const GameJob& job = batch[i];
    out << job.out;
    add(stats.counts, job.counts);
    if (!job.ok && stats.rejected++ < kReportedLines)
      log << "game " << job.index << " cut short: " << job.error << '\n';
  }
  out.flush();
}

std::vector<std::unique_ptr<Labeller>> make_labellers(int threads) {
  std::vector<std::unique_ptr<Labeller>> labellers;
  for (int t = 0; t < threads; ++t) labellers.push_back(std::make_unique<Labeller>());
  return labellers;
}
}  // namespace

WalkRunStats run_walks(std::istream& in, std::ostream& out, const WalkOptions& options, int threads,
                       std::ostream& log, const std::function<void(const WalkRunStats&)>& progress) {
  WalkRunStats stats;
  std::vector<std::unique_ptr<Labeller>> labellers = make_labellers(threads);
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
      // The swap must precede the parse, because job.game keeps views into job.line. It also lets
      // the two strings trade buffers instead of copying.
      job.line.swap(line);
      std::string error;
      if (!parse_labelled_game(job.line, &job.game, &error)) {
        if (stats.malformed++ < kReportedLines) log << "line " << line_number << " skipped: " << error << '\n';
        // The slot is not taken, so the next line overwrites this job.
        continue;
      }
      job.index = stats.games++;
      ++filled;
    }
    // At the end of input the batch may be partly filled or empty; an empty one writes nothing,
    // though progress is still called.
    walk_batch(batch, filled, labellers, options, out, log, stats);
    progress(stats);
  }
  return stats;
}

bool run_shard_walks(PositionShardReader& in, std::ostream& out, const WalkOptions& options, int threads,
                     std::ostream& log, const std::function<void(const WalkRunStats&)>& progress,
                     std::string* error) {
  WalkRunStats stats;
  std::vector<std::unique_ptr<Labeller>> labellers = make_labellers(threads);
  std::vector<GameJob> batch(static_cast<size_t>(threads) * kGamesPerThreadInBatch);
  for (GameJob& job : batch) job.from_positions = true;
  PackedPosition packed;
  LabelledPositionRecord record;
  // The record read ahead: the first of the next game.
  bool have_record = false;
  // True with have_record false means a normal end; false means a failed read or a malformed
  // record, with the reason in error.
  auto read_record = [&]() -> bool {
    const ShardRead r = in.next(&packed, error);
    if (r == ShardRead::FAILED) return false;
    have_record = r == ShardRead::RECORD;
    if (have_record && !unpack_position(packed, &record, error)) {
      *error = "record " + std::to_string(in.read() - 1) + ": " + *error;
      return false;
    }
    return true;
  };
  if (!read_record()) return false;
  while (have_record) {
    size_t filled = 0;
    while (filled < batch.size() && have_record) {
      GameJob& job = batch[filled++];
      job.index = record.game;
      // Any result other than a win for either side becomes 0.
      job.result = record.result == GameResult::BLACK_WIN ? 1 : record.result == GameResult::WHITE_WIN ? -1 : 0;
      job.starts.clear();
      // A game's records lie together in a shard, in the order of play.
      const uint32_t game = record.game;
      // The number is copied first because read_record overwrites record. The loop stops at the
      // first record of another game, which stays in record to open the next job.
      while (have_record && record.game == game) {
        job.starts.push_back(WalkStart{to_sfen(record.position, record.side), record.label, record.ply});
        // The games gathered for this batch are dropped unwalked, while the lines of earlier
        // batches are already in out.
        if (!read_record()) return false;
      }
      ++stats.games;
    }
    walk_batch(batch, filled, labellers, options, out, log, stats);
    progress(stats);
  }
  return true;
}
