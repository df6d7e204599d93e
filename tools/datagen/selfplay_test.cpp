#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "movegen/legal.h"
#include "position/make_move.h"
#include "position/start_position.h"
#include "tools/datagen/selfplay_game.h"
#include "tools/datagen/selfplay_run.h"
#include "tools/datagen/test_weights.h"
#include "tools/learn/position_shard.h"

namespace {
namespace fs = std::filesystem;

// Small searches and short games: every rule is reached, in seconds.
SelfplayOptions tiny_options() {
  SelfplayOptions o;
  o.seed = 11;
  o.nodes = 300;
  o.book_plies = 6;
  o.random_moves = 2;
  o.random_window = 10;
  o.near_best_percent = 50;
  o.max_plies = 36;
  return o;
}

void prepare(const std::string& book = MURAVO_SOURCE_DIR "/data/book.bin") {
  load_weights_once();
  std::string error;
  ASSERT_TRUE(prepare_selfplay_engine("", book, &error)) << error;
}

std::vector<PackedPosition> play(const SelfplayOptions& o, uint64_t index, Labeller& labeller,
                                 GameSummary* summary = nullptr) {
  std::vector<PackedPosition> records;
  GameSummary s;
  std::string error;
  EXPECT_TRUE(play_selfplay_game(o, index, labeller, &records, &s, &error)) << error;
  if (summary) *summary = s;
  return records;
}

bool same_bytes(const std::vector<PackedPosition>& a, const std::vector<PackedPosition>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (!std::equal(std::begin(a[i].bytes), std::end(a[i].bytes), std::begin(b[i].bytes))) return false;
  return true;
}

std::string file_bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A fresh folder per test, removed at the end.
struct TempDir {
  fs::path path;
  explicit TempDir(const std::string& name)
      : path(fs::temp_directory_path() / ("muravo-selfplay-" + name + "-" + std::to_string(getpid()))) {
    fs::remove_all(path);
  }
  ~TempDir() { fs::remove_all(path); }
};

SelfplayJob tiny_job(const fs::path& dir, int64_t games) {
  SelfplayJob job;
  job.dir = dir.string();
  job.games = games;
  job.chunk_games = 2;
  job.options = tiny_options();
  job.book = MURAVO_SOURCE_DIR "/data/book.bin";
  return job;
}

RankReport run_rank(const SelfplayJob& job, int rank, int size) {
  Labeller labeller;
  RankReport report;
  std::string error;
  EXPECT_TRUE(open_selfplay_dir(job, rank, &error)) << error;
  EXPECT_TRUE(run_selfplay_rank(job, rank, size, labeller, &report, [](const RankReport&, int64_t) {}, &error))
      << error;
  return report;
}

std::string merged(const SelfplayJob& job, const fs::path& out) {
  uint64_t records = 0;
  std::string error;
  EXPECT_TRUE(merge_selfplay(job.dir, job.games, out.string(), &records, &error)) << error;
  EXPECT_GT(records, 0u);
  return file_bytes(out);
}
}  // namespace

// The engine's tables and the labeller's are emptied for every game, and its
// choices are seeded by (seed, index) alone: a game played after others is the
// game played first, which is what lets ranks share the work.
TEST(SelfplayGame, AGameDependsOnlyOnTheSeedAndItsIndex) {
  prepare();
  Labeller labeller;
  const SelfplayOptions o = tiny_options();
  const std::vector<PackedPosition> first = play(o, 3, labeller);
  const std::vector<PackedPosition> fourth = play(o, 4, labeller);
  for (uint64_t g = 0; g < 3; ++g) play(o, g, labeller);
  EXPECT_TRUE(same_bytes(play(o, 3, labeller), first));
  EXPECT_TRUE(same_bytes(play(o, 4, labeller), fourth));
  Labeller other_labeller;
  EXPECT_TRUE(same_bytes(play(o, 3, other_labeller), first));

  SelfplayOptions reseeded = o;
  reseeded.seed = 12;
  EXPECT_FALSE(same_bytes(play(reseeded, 3, labeller), first));
  EXPECT_FALSE(same_bytes(fourth, first));
  EXPECT_NE(selfplay_game_seed(1, 0), selfplay_game_seed(0, 1));
}

// Each record is a legal position of the game in order: the start position at
// ply 0, each next one a legal move away, the side to move by the ply, the
// game's index and its one result on every record; the last position agrees
// with the way the game ended.
TEST(SelfplayGame, RecordsAreTheGamesPositionsInOrder) {
  prepare();
  Labeller labeller;
  SelfplayOptions o = tiny_options();
  int ends_seen[6] = {};
  static Move legal[MAX_MOVES];
  for (uint64_t g = 10; g < 16; ++g) {
    o.max_plies = g % 2 ? 36 : 400;  // long games reach mates and resignations
    o.resign_cp = g % 3 ? 2500 : 1000000;
    GameSummary s;
    const std::vector<PackedPosition> records = play(o, g, labeller, &s);
    ++ends_seen[static_cast<int>(s.end)];
    ASSERT_EQ(records.size(), static_cast<size_t>(s.plies) + 1);
    EXPECT_NE(s.result, GameResult::UNKNOWN);
    EXPECT_GT(s.nodes, 0);
    Position expected;
    set_start_position(expected);
    for (size_t i = 0; i < records.size(); ++i) {
      LabelledPositionRecord r;
      std::string error;
      ASSERT_TRUE(unpack_position(records[i], &r, &error)) << "game " << g << " ply " << i << ": " << error;
      EXPECT_EQ(r.game, g);
      EXPECT_EQ(r.ply, i);
      EXPECT_EQ(r.side, static_cast<int>(i % 2));
      EXPECT_EQ(r.result, s.result);
      EXPECT_LE(std::abs(r.label), 30000);
      ASSERT_EQ(position_key(r.position), position_key(expected)) << "game " << g << " ply " << i;
      if (i + 1 == records.size()) {
        const int moves = generate_legal_moves(r.side, r.position, legal);
        if (s.end == GameEnd::MATE) {
          EXPECT_EQ(moves, 0);
        }
        if (s.end == GameEnd::MATE || s.end == GameEnd::RESIGN) {
          EXPECT_EQ(s.result, r.side == BLACK ? GameResult::WHITE_WIN : GameResult::BLACK_WIN);
        }
        if (s.end == GameEnd::MAX_PLIES) {
          EXPECT_EQ(s.plies, o.max_plies);
        }
        break;
      }
      // The next record's position must be one legal move away.
      LabelledPositionRecord next;
      ASSERT_TRUE(unpack_position(records[i + 1], &next, &error)) << error;
      const int n = generate_legal_moves(r.side, r.position, legal);
      bool found = false;
      for (int k = 0; k < n && !found; ++k) {
        Position after = r.position;
        make_move(r.side, after, legal[k]);
        found = position_key(after) == position_key(next.position);
      }
      ASSERT_TRUE(found) << "game " << g << ": no legal move from ply " << i << " to ply " << i + 1;
      expected = next.position;
    }
  }
  EXPECT_GT(ends_seen[static_cast<int>(GameEnd::MAX_PLIES)], 0);
  EXPECT_GT(ends_seen[static_cast<int>(GameEnd::MATE)] + ends_seen[static_cast<int>(GameEnd::RESIGN)], 0);
}

// The fourth occurrence of a position with the same side to move ends the
// game; it is lost by a side all of whose moves since the first occurrence
// gave check, drawn otherwise.
TEST(SelfplayGame, RepetitionEndsTheGameAtTheFourthOccurrence) {
  // Plies 0..8 cycle A B C D A B C D A (period 4), so position A is seen at
  // plies 0, 4, 8: three times. Ply 12 makes it four.
  const std::vector<uint64_t> three = {1, 2, 3, 4, 1, 2, 3, 4, 1};
  const std::vector<uint64_t> four = {1, 2, 3, 4, 1, 2, 3, 4, 1, 2, 3, 4, 1};
  const std::vector<uint64_t> four_from_ply_two = {7, 8, 1, 2, 3, 4, 1, 2, 3, 4, 1, 2, 3, 4, 1};
  // A key seen at plies of both parities belongs to two different positions.
  const std::vector<uint64_t> other_side = {1, 1, 1, 1, 1, 1};
  const auto checks = [](size_t moves, int checking_side) {
    std::vector<bool> c(moves, false);
    for (size_t p = 0; p < moves; ++p) c[p] = checking_side == 2 || static_cast<int>(p % 2) == checking_side;
    return c;
  };
  struct Case {
    const char* name;
    std::vector<uint64_t> keys;
    std::vector<bool> gave_check;
    bool ends, perpetual;
    int loser;
  } cases[] = {
      {"three occurrences", three, checks(8, -1), false, false, -1},
      {"four, no checks", four, checks(12, -1), true, false, -1},
      {"four, BLACK checks every move", four, checks(12, 0), true, true, 0},
      {"four, WHITE checks every move", four, checks(12, 1), true, true, 1},
      {"four, both check every move", four, checks(12, 2), true, false, -1},
      {"other side to move", other_side, checks(5, -1), false, false, -1},
  };
  for (const Case& c : cases) {
    const RepetitionVerdict v = judge_repetition(c.keys, c.gave_check);
    EXPECT_EQ(v.ends, c.ends) << c.name;
    EXPECT_EQ(v.perpetual, c.perpetual) << c.name;
    if (c.perpetual) {
      EXPECT_EQ(v.loser, c.loser) << c.name;
    }
  }
  // Only the moves from the first occurrence on count: a quiet BLACK move
  // before it does not spoil BLACK's perpetual check.
  std::vector<bool> late_checks = checks(14, 0);
  late_checks[0] = false;
  const RepetitionVerdict v = judge_repetition(four_from_ply_two, late_checks);
  EXPECT_TRUE(v.perpetual);
  EXPECT_EQ(v.loser, 0);
  late_checks[4] = false;  // a quiet BLACK move inside the cycle
  EXPECT_FALSE(judge_repetition(four_from_ply_two, late_checks).perpetual);
}

// Two ranks share the chunks (chunk c to rank c % 2) and the merged shard is
// byte for byte the one rank's; every record decodes to a legal position.
TEST(SelfplayRun, OneAndTwoRanksMergeToTheSameBytes) {
  prepare();
  TempDir one("one"), two("two");
  const SelfplayJob a = tiny_job(one.path, 5), b = tiny_job(two.path, 5);
  const RankReport alone = run_rank(a, 0, 1);
  EXPECT_EQ(alone.chunks_played, 3);
  EXPECT_EQ(alone.games, 5);
  const RankReport r0 = run_rank(b, 0, 2), r1 = run_rank(b, 1, 2);
  EXPECT_EQ(r0.chunks_played, 2);  // games 0-1 and 4
  EXPECT_EQ(r1.chunks_played, 1);  // games 2-3
  EXPECT_EQ(r0.positions + r1.positions, alone.positions);

  const std::string bytes = merged(a, one.path / "all.shard");
  EXPECT_TRUE(merged(b, two.path / "all.shard") == bytes);
  EXPECT_EQ(bytes.size(), POSITION_SHARD_HEADER_BYTES + PACKED_POSITION_BYTES * alone.positions);

  PositionShardReader reader;
  std::string error;
  ASSERT_TRUE(reader.open((one.path / "all.shard").c_str(), &error)) << error;
  PackedPosition p;
  uint32_t last_game = 0;
  for (ShardRead r; (r = reader.next(&p, &error)) != ShardRead::END;) {
    ASSERT_EQ(r, ShardRead::RECORD) << error;
    LabelledPositionRecord rec;
    ASSERT_TRUE(unpack_position(p, &rec, &error)) << error;
    EXPECT_GE(rec.game, last_game);
    last_game = rec.game;
  }
  EXPECT_EQ(last_game, 4u);
}

// A rerun plays only the chunks whose shard is missing (a stopped run leaves
// no shard, at most a temporary file) and gives the same bytes; more games
// extend the generation; other settings are refused.
TEST(SelfplayRun, RerunSkipsFinishedChunksAndRefusesOtherSettings) {
  prepare();
  TempDir dir("resume");
  SelfplayJob job = tiny_job(dir.path, 5);
  run_rank(job, 0, 1);
  const std::string bytes = merged(job, dir.path / "first.shard");

  const RankReport again = run_rank(job, 0, 1);
  EXPECT_EQ(again.chunks_skipped, 3);
  EXPECT_EQ(again.games, 0);

  fs::remove(chunk_path(job, 2));
  std::ofstream(chunk_path(job, 2) + ".tmp") << "half a shard";
  const RankReport refill = run_rank(job, 0, 1);
  EXPECT_EQ(refill.chunks_skipped, 2);
  EXPECT_EQ(refill.games, 2);
  EXPECT_TRUE(merged(job, dir.path / "second.shard") == bytes);

  // Seven games: chunk 4-5 is cut short in the five-game run, so 4-6 and 6-7 are new.
  SelfplayJob more = job;
  more.games = 7;
  const RankReport extended = run_rank(more, 0, 1);
  EXPECT_EQ(extended.chunks_skipped, 2);
  EXPECT_EQ(extended.games, 3);
  const std::string longer = merged(more, dir.path / "longer.shard");
  EXPECT_GT(longer.size(), bytes.size());
  EXPECT_TRUE(merged(job, dir.path / "five-again.shard") == bytes);  // the old 4-5 chunk still serves five games

  std::string error;
  uint64_t records = 0;
  EXPECT_FALSE(merge_selfplay(dir.path.string(), 8, (dir.path / "x.shard").string(), &records, &error));
  EXPECT_NE(error.find("game 7"), std::string::npos) << error;

  // A chunk holding other games (a file copied to the wrong name) is refused.
  fs::copy_file(chunk_path(job, 0), chunk_path(job, 2), fs::copy_options::overwrite_existing);
  EXPECT_FALSE(merge_selfplay(dir.path.string(), 5, (dir.path / "y.shard").string(), &records, &error));
  EXPECT_NE(error.find("outside the chunk"), std::string::npos) << error;

  SelfplayJob other = job;
  other.options.nodes += 1;
  EXPECT_FALSE(open_selfplay_dir(other, 0, &error));
  EXPECT_NE(error.find("nodes"), std::string::npos) << error;
  other = job;
  other.chunk_games = 3;
  EXPECT_FALSE(open_selfplay_dir(other, 0, &error));
}
