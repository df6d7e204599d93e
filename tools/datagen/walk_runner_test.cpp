#include "tools/datagen/walk_runner.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "movegen/geometry.h"
#include "movegen/perft.h"
#include "osl/container.h"
#include "osl/numEffectState.h"
#include "osl/usi.h"
#include "position/sfen.h"
#include "tools/datagen/test_weights.h"
#include "tools/learn/test_records.h"

namespace {
// The first games of the committed sample, with a malformed line among them.
std::string sample_games(int n) {
  std::ifstream in(MURAVO_SOURCE_DIR "/tests/data/labelled-sample.txt");
  std::string text, line;
  for (int i = 0; i < n && std::getline(in, line); ++i) {
    text += line + '\n';
    if (i == 0) text += "2\tnot a game\t0\n";
  }
  return text;
}

WalkOptions sparse_options() {
  WalkOptions o;
  o.seed = 7;
  o.every = 9;  // a few starts per game keep the test short
  o.walks_per_position = 2;
  return o;
}

std::string walk_text(const std::string& games, const WalkOptions& options, int threads, WalkRunStats* stats) {
  std::istringstream in(games);
  std::ostringstream out, log;
  *stats = run_walks(in, out, options, threads, log, [](const WalkRunStats&) {});
  return out.str();
}

std::vector<std::string> split(const std::string& line, char sep) {
  std::vector<std::string> fields;
  std::istringstream in(line);
  for (std::string f; std::getline(in, f, sep);) fields.push_back(f);
  return fields;
}
}  // namespace

// Games are seeded by their index and searched from a cleared table, so the
// lines depend neither on the thread count nor on the run.
TEST(WalkRunner, OutputIsTheSameForAnyThreadCount) {
  load_weights_once();
  const std::string games = sample_games(3);
  WalkRunStats one, two, three;
  const std::string text = walk_text(games, sparse_options(), 1, &one);
  EXPECT_EQ(one.games, 3);
  EXPECT_EQ(one.malformed, 1);
  EXPECT_GT(one.counts.written, 10);
  EXPECT_EQ(walk_text(games, sparse_options(), 2, &two), text);
  EXPECT_EQ(walk_text(games, sparse_options(), 3, &three), text);
  WalkOptions other = sparse_options();
  other.seed = 8;
  EXPECT_NE(walk_text(games, other, 1, &one), text);
}

namespace {
// Every line names its game and result, and its SFEN reads the same in our
// position code as in libosl: same side to move, same board and hands, and the
// same number of legal moves; no line is a check or a mate.
void expect_well_formed_lines(const std::string& games, const std::string& text, int64_t written) {
  std::vector<int> results;
  for (const std::string& line : split(games, '\n'))
    if (line.rfind("2\t", 0) != 0) results.push_back(std::stoi(split(line, '\t')[0]));
  static Move legal[2 * MAX_MOVES];
  int lines = 0;
  for (const std::string& line : split(text, '\n')) {
    ++lines;
    const std::vector<std::string> f = split(line, '\t');
    ASSERT_EQ(f.size(), 4u) << line;
    const int game = std::stoi(f[0]);
    ASSERT_TRUE(game >= 0 && game < static_cast<int>(results.size())) << line;
    EXPECT_EQ(std::stoi(f[1]), results[game]) << line;
    EXPECT_LT(std::abs(std::stoi(f[3])), 30000) << line;

    Position p;
    int side = -1;
    std::string error;
    ASSERT_TRUE(parse_sfen(f[2], p, &side, &error)) << line << ": " << error;
    const osl::NumEffectState state = osl::usi::makeState("sfen " + f[2]);
    EXPECT_FALSE(state.inCheck()) << line;
    EXPECT_EQ(side, state.turn() == osl::BLACK ? BLACK : WHITE) << line;
    EXPECT_EQ(to_sfen(p, side), f[2].substr(0, f[2].rfind(' ')) + " 1") << line;
    osl::MoveVector osl_moves;
    state.generateWithFullUnpromotions(osl_moves);
    EXPECT_EQ(perft_moves(side, p, legal, PerftMoves::ALL_FORMS), static_cast<int>(osl_moves.size())) << line;
  }
  EXPECT_EQ(lines, written);
}
}  // namespace

TEST(WalkRunner, LinesAreWellFormedAndAgreeWithOurPositionCode) {
  load_weights_once();
  init_geometry();
  const std::string games = sample_games(2);
  WalkRunStats stats;
  const std::string text = walk_text(games, sparse_options(), 1, &stats);
  expect_well_formed_lines(games, text, stats.counts.written);
}

namespace {
// The well-formed games of `games` packed into a shard at `path`, as pack-positions
// packs them; `garbage_after` > 0 adds an undecodable record after that many.
void write_games_shard(const std::string& games, const std::string& path, uint64_t garbage_after = 0) {
  PositionShardWriter writer;
  std::string error;
  ASSERT_TRUE(writer.open(path.c_str(), &error)) << error;
  std::istringstream in(games);
  for (const PackedPosition& packed : pack_labelled_games(in)) {
    ASSERT_TRUE(writer.write(packed, &error)) << error;
    if (writer.count() == garbage_after) {
      PackedPosition bad;
      std::fill(std::begin(bad.bytes), std::end(bad.bytes), uint8_t{0xFF});
      ASSERT_TRUE(writer.write(bad, &error)) << error;
    }
  }
  ASSERT_TRUE(writer.close(&error)) << error;
}

bool walk_shard(const std::string& path, const WalkOptions& options, int threads, std::string* text,
                WalkRunStats* stats, std::string* error) {
  PositionShardReader in;
  if (!in.open(path.c_str(), error)) return false;
  std::ostringstream out, log;
  const bool ok = run_shard_walks(in, out, options, threads, log, [&](const WalkRunStats& s) { *stats = s; }, error);
  *text = out.str();
  return ok;
}
}  // namespace

// The self-play data lives in shards, which keep positions but not moves: walks
// start from the same positions as from the games' text, by the same rules, with
// the same lines for any thread count, and name each game and its result. (libosl
// numbers the pieces of a position read from text otherwise than of one played
// to, so the random moves themselves differ from the text's walks.) A record that
// does not decode ends the run with its number.
TEST(WalkRunner, WalksFromAShardStartWhereTheGamesWalksStart) {
  load_weights_once();
  init_geometry();
  const std::string games = sample_games(3);
  const std::string path = ::testing::TempDir() + "walk-games.shard";
  write_games_shard(games, path);
  WalkRunStats from_text, one, three;
  walk_text(games, sparse_options(), 1, &from_text);
  std::string text, text3, error;
  ASSERT_TRUE(walk_shard(path, sparse_options(), 1, &text, &one, &error)) << error;
  ASSERT_TRUE(walk_shard(path, sparse_options(), 3, &text3, &three, &error)) << error;
  EXPECT_EQ(text3, text);
  EXPECT_EQ(one.games, 3);
  EXPECT_EQ(one.counts.starts, from_text.counts.starts);
  EXPECT_GT(one.counts.written, 10);
  expect_well_formed_lines(games, text, one.counts.written);

  write_games_shard(games, path, 50);
  EXPECT_FALSE(walk_shard(path, sparse_options(), 2, &text, &one, &error));
  EXPECT_EQ(error.rfind("record 50: ", 0), 0u) << error;
  std::remove(path.c_str());
}
