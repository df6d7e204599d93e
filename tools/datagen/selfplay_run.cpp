/*
 * Splits a generation of self-play games into chunk files, plays one rank's share of them and
 * joins finished chunks into a single shard. The folder carries the state between runs: the
 * manifest ties it to one set of settings, and a chunk's file name tells which games it holds.
 * Call open_selfplay_dir before run_selfplay_rank, which does not look at the manifest itself.
 * Merging goes by the chunk names and the game index in each record.
 */
#include "tools/datagen/selfplay_run.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string_view>
#include <system_error>
#include <vector>

#include "files/little_endian.h"
#include "tools/datagen/labeller.h"
#include "tools/learn/position_shard.h"

namespace {
namespace fs = std::filesystem;
constexpr const char* MANIFEST = "manifest.txt";
// Part of the manifest's first line, so changing it makes folders written under the old number be
// refused.
constexpr int MANIFEST_VERSION = 1;

bool fail(std::string* error, std::string reason) {
  *error = std::move(reason);
  return false;
}

// A file that cannot be opened reads as empty text, which open_selfplay_dir then refuses as
// different settings.
std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The first line where two manifests differ, for the refusal's message.
std::string first_difference(const std::string& a, const std::string& b) {
  std::istringstream ia(a), ib(b);
  std::string la, lb;
  while (true) {
    // Both texts advance on each round to stay in step, and one that has run out shows as ''. With
    // "seed 1" stored and "seed 2" wanted the result is "'seed 1' there, 'seed 2' now".
    const bool ga = static_cast<bool>(std::getline(ia, la));
    const bool gb = static_cast<bool>(std::getline(ib, lb));
    if (!ga && !gb) return "";
    if (ga && gb && la == lb) continue;
    std::string said = "'";
    said += ga ? la : std::string();
    said += "' there, '";
    said += gb ? lb : std::string();
    said += "' now";
    return said;
  }
}

// "games-F-L.shard" -> F, L; false for any other name.
bool parse_chunk_name(const std::string& name, int64_t* first, int64_t* end) {
  constexpr std::string_view prefix = "games-", suffix = ".shard";
  // The length, 6 + 9 + 1 + 9 + 6 = 31 characters, is tested first, which keeps the fixed offsets
  // used below inside the name.
  if (name.size() != prefix.size() + 9 + 1 + 9 + suffix.size() || name.rfind(prefix, 0) != 0 ||
      name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0 || name[prefix.size() + 9] != '-')
    return false;
  const char* a = name.data() + prefix.size();
  const char* b = a + 10;
  // Each number must use up exactly nine characters, so a stray letter among the digits fails. An
  // empty range is refused too, which lets merge_selfplay rely on every chunk moving it forward.
  return std::from_chars(a, a + 9, *first).ptr == a + 9 && std::from_chars(b, b + 9, *end).ptr == b + 9 &&
         *first < *end;
}

// The end is exclusive: games 0 to 99 give "games-000000000-000000100.shard". parse_chunk_name
// accepts nine digits only, so the padding must match it.
std::string chunk_name(int64_t first, int64_t end) {
  char name[64];
  std::snprintf(name, sizeof name, "games-%09lld-%09lld.shard", static_cast<long long>(first),
                static_cast<long long>(end));
  return name;
}
}  // namespace

// The text is compared byte for byte, so a reworded or reordered line shuts out existing folders.
// The total number of games is left out on purpose of the comparison: a folder can be continued
// with a larger total.
std::string selfplay_manifest(const SelfplayJob& job) {
  const SelfplayOptions& o = job.options;
  std::ostringstream m;
  m << "muravo-selfplay " << MANIFEST_VERSION << '\n'
    << "seed " << o.seed << '\n'
    << "nodes " << o.nodes << '\n'
    << "book " << (job.book.empty() ? "-" : job.book) << '\n'
    << "book-plies " << o.book_plies << '\n'
    << "random-moves " << o.random_moves << '\n'
    << "random-window " << o.random_window << '\n'
    << "near-best-percent " << o.near_best_percent << '\n'
    << "near-best-margin " << o.near_best_margin << '\n'
    << "near-best-tries " << o.near_best_tries << '\n'
    << "resign-cp " << o.resign_cp << '\n'
    << "max-plies " << o.max_plies << '\n'
    << "weights " << (job.weights.empty() ? "-" : job.weights) << '\n'
    << "chunk-games " << job.chunk_games << '\n';
  return m.str();
}

// The last chunk is cut at the total: with 250 games in chunks of 100, the one starting at 200
// ends at 250. Raising the total to 400 changes that name to 200-300, so the chunk is played again
// in full.
std::string chunk_path(const SelfplayJob& job, int64_t first) {
  return (fs::path(job.dir) / chunk_name(first, std::min(first + job.chunk_games, job.games))).string();
}

bool open_selfplay_dir(const SelfplayJob& job, int rank, std::string* error) {
  std::error_code ec;
  fs::create_directories(job.dir, ec);
  if (ec) return fail(error, "cannot make " + job.dir + ": " + ec.message());
  const fs::path path = fs::path(job.dir) / MANIFEST;
  const std::string wanted = selfplay_manifest(job);
  if (!fs::exists(path)) {
    // Every rank may get here at once: each writes the same text under its own
    // temporary name, and the renames leave one whole file.
    const fs::path temporary = path.string() + ".tmp" + std::to_string(rank);
    {
      // The inner block closes the stream before the rename below.
      std::ofstream out(temporary, std::ios::binary);
      out << wanted;
      if (!out.flush()) return fail(error, "cannot write " + temporary.string());
    }
    fs::rename(temporary, path, ec);
    if (ec) return fail(error, "cannot rename " + temporary.string() + ": " + ec.message());
  }
  // Read back even after writing, since another rank's rename may have come last. Ranks started
  // with different settings are caught here.
  const std::string there = read_file(path);
  if (there != wanted)
    return fail(error, job.dir + " holds a generation with other settings (" + first_difference(there, wanted) +
                           "); use another folder or the same settings");
  return true;
}

bool run_selfplay_rank(const SelfplayJob& job, int rank, int size, Labeller& labeller, RankReport* report,
                       const std::function<void(const RankReport&, int64_t games_left)>& progress,
                       std::string* error) {
  // 1. This rank's chunks that are not done yet.
  std::vector<int64_t> todo;
  int64_t games_left = 0;
  for (int64_t first = 0, c = 0; first < job.games; first += job.chunk_games, ++c) {
    // Chunks are dealt out in turn: of 3 ranks, rank 1 gets chunks 1, 4, 7 and so on. No two ranks
    // share one, provided they all run with the same size.
    if (c % size != rank) continue;
    // The file's presence alone marks a chunk as done; its contents are not read.
    if (fs::exists(chunk_path(job, first))) {
      ++report->chunks_skipped;
      continue;
    }
    todo.push_back(first);
    games_left += std::min<int64_t>(job.chunk_games, job.games - first);
  }
  // 2. Each chunk's games in order, written as one shard when all are played.
  std::vector<PackedPosition> records;
  for (const int64_t first : todo) {
    const std::string path = chunk_path(job, first);
    PositionShardWriter writer;
    if (!writer.open(path.c_str(), error)) return false;
    const int64_t end = std::min<int64_t>(first + job.chunk_games, job.games);
    for (int64_t g = first; g < end; ++g) {
      // play_selfplay_game appends, so records of the game before would otherwise be written
      // twice.
      records.clear();
      GameSummary s;
      if (!play_selfplay_game(job.options, static_cast<uint64_t>(g), labeller, &records, &s, error)) return false;
      for (const PackedPosition& p : records)
        if (!writer.write(p, error)) return false;
      ++report->games;
      report->positions += static_cast<int64_t>(records.size());
      report->nodes += s.nodes;
      ++report->ends[static_cast<int>(s.end)];
      ++report->results[static_cast<int>(s.result)];
      // The count drops before the call, so the rank's last game reports 0 left.
      progress(*report, --games_left);
    }
    // A chunk counts as played only once closing it has succeeded.
    if (!writer.close(error)) return false;
    ++report->chunks_played;
  }
  return true;
}

bool merge_selfplay(const std::string& dir, int64_t games, const std::string& out, uint64_t* records,
                    std::string* error) {
  // 1. The chunks there, by first game: the longest end that fits.
  std::map<int64_t, int64_t> chunks;
  std::error_code ec;
  for (const fs::directory_entry& e : fs::directory_iterator(dir, ec)) {
    int64_t first = 0, end = 0;
    if (!parse_chunk_name(e.path().filename().string(), &first, &end)) continue;
    if (games >= 0 && end > games) continue;
    // A new entry starts at 0, so the first end found wins over it. With 200-250 and 200-300 both
    // present the longer is kept, unless a limit of 250 games has already dropped it above.
    int64_t& best = chunks[first];
    best = std::max(best, end);
  }
  // A folder that cannot be opened gives an empty iteration, so the error shows up only here.
  if (ec) return fail(error, "cannot read " + dir + ": " + ec.message());
  // 2. The chain from game 0.
  std::vector<std::pair<int64_t, int64_t>> chain;
  int64_t next = 0;
  // Each chunk must start exactly where the last one ended. With 0-100, 100-200 and 300-400 the
  // chain stops at 200: without a limit those 200 games are merged, with a limit of 400 the merge
  // is refused before the output is opened.
  for (auto it = chunks.find(0); it != chunks.end() && (games < 0 || next < games); it = chunks.find(next)) {
    chain.emplace_back(it->first, it->second);
    next = it->second;
  }
  if (games >= 0 && next < games)
    return fail(error, dir + ": no chunk starts at game " + std::to_string(next) + " (of " +
                           std::to_string(games) + "): not all games are played yet");
  if (chain.empty()) return fail(error, dir + ": no chunk of games");
  // 3. Their records, checked for order and range, into one shard.
  PositionShardWriter writer;
  if (!writer.open(out.c_str(), error)) return false;
  *records = 0;
  for (const auto& [first, end] : chain) {
    const std::string path = (fs::path(dir) / chunk_name(first, end)).string();
    PositionShardReader reader;
    if (!reader.open(path.c_str(), error)) return false;
    PackedPosition p;
    // Starting at the chunk's first game makes one comparison check both the lower bound and the
    // order.
    int64_t last = first;
    for (ShardRead r; (r = reader.next(&p, error)) != ShardRead::END;) {
      if (r == ShardRead::FAILED) return false;
      // The game index is the record's first field (packed_position.h).
      const int64_t game = static_cast<int64_t>(read_le(p.bytes, 4));
      // Equal indexes are fine, as a game has many records. In chunk 100-200, game 99 and game 200
      // are both refused.
      if (game < last || game >= end)
        return fail(error, path + ": record " + std::to_string(reader.read() - 1) + " is of game " +
                               std::to_string(game) + ", out of order or outside the chunk");
      last = game;
      if (!writer.write(p, error)) return false;
      ++*records;
    }
  }
  return writer.close(error);
}
