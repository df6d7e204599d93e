#include "tools/datagen/shard_labelling.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "osl/numEffectState.h"
#include "position/sfen.h"
#include "tools/datagen/labeller.h"
#include "tools/datagen/osl_sfen.h"
#include "tools/datagen/selfplay_game.h"
#include "tools/datagen/test_weights.h"
#include "tools/learn/position_shard.h"

namespace {
namespace fs = std::filesystem;

// Composed positions, every piece on the board or in a hand (libosl wants all 40).
// BLACK mates at once by G*5b, WHITE by G*5h; after G*5b WHITE has no move.
const char* const BLACK_MATES_IN_ONE = "4k4/9/4P4/9/9/9/9/9/4K4 b G2r2b3g4s4n4l17p 1";
const char* const WHITE_MATES_IN_ONE = "4k4/9/9/9/9/9/4p4/9/4K4 w 2R2B3G4S4N4L17Pg 1";
const char* const WHITE_IS_MATED = "4k4/4G4/4P4/9/9/9/9/9/4K4 w 2r2b3g4s4n4l17p 1";
// The start position with one side's rook and bishop in the other's hand.
const char* const BLACK_AHEAD_B = "lnsgkgsnl/9/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b RB 1";
const char* const BLACK_AHEAD_W = "lnsgkgsnl/9/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w RB 1";
const char* const WHITE_AHEAD_B = "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/9/LNSGKGSNL b rb 1";
const char* const WHITE_AHEAD_W = "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/9/LNSGKGSNL w rb 1";

// Small searches: the properties below hold at any depth.
TeacherOptions osl_search() {
  TeacherOptions o;
  o.kind = TeacherKind::OSL_SEARCH;
  o.nodes = 300;
  return o;
}
TeacherOptions own_search() {
  TeacherOptions o;
  o.kind = TeacherKind::OWN_SEARCH;  // zero weights: material only
  o.depth = 3;
  return o;
}

void prepare(const TeacherOptions& o) {
  load_weights_once();
  std::string error;
  ASSERT_TRUE(prepare_teacher(o, &error)) << error;
}

LabelledPositionRecord record_of(const char* sfen, int16_t label = 0) {
  LabelledPositionRecord r;
  std::string error;
  EXPECT_TRUE(parse_sfen(sfen, r.position, &r.side, &error)) << sfen << ": " << error;
  r.label = label;
  return r;
}

std::string file_bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

struct TempDir {
  fs::path path;
  TempDir() : path(fs::temp_directory_path() / ("muravo-labels-" + std::to_string(getpid()))) {
    fs::remove_all(path);
    fs::create_directories(path);
  }
  ~TempDir() { fs::remove_all(path); }
  std::string operator/(const char* name) const { return (path / name).string(); }
};

// A short self-play game (real positions, checks among them) and the composed
// positions above, with distinct plies, games and results to keep.
std::string write_fixture(const TempDir& dir) {
  prepare(own_search());
  SelfplayOptions o;
  o.seed = 5;
  o.nodes = 300;
  o.max_plies = 30;
  Labeller labeller;
  std::vector<PackedPosition> records;
  GameSummary summary;
  std::string error;
  EXPECT_TRUE(play_selfplay_game(o, 7, labeller, &records, &summary, &error)) << error;
  int ply = 200;
  for (const char* sfen : {BLACK_MATES_IN_ONE, WHITE_MATES_IN_ONE, WHITE_IS_MATED, BLACK_AHEAD_B, BLACK_AHEAD_W,
                           WHITE_AHEAD_B, WHITE_AHEAD_W}) {
    LabelledPositionRecord r = record_of(sfen, static_cast<int16_t>(-ply));
    r.ply = static_cast<uint16_t>(ply++);
    r.game = 90000 + ply;
    r.result = GameResult::DRAW;
    PackedPosition p;
    EXPECT_TRUE(pack_position(r, &p, &error)) << error;
    records.push_back(p);
  }
  const std::string path = dir / "in.shard";
  PositionShardWriter writer;
  EXPECT_TRUE(writer.open(path.c_str(), &error)) << error;
  for (const PackedPosition& p : records) EXPECT_TRUE(writer.write(p, &error)) << error;
  EXPECT_TRUE(writer.close(&error)) << error;
  return path;
}

std::string label(const TeacherOptions& teacher, const std::string& in, const std::string& out, int threads,
                  uint64_t first = 0, int64_t count = -1) {
  prepare(teacher);
  ShardLabelJob job;
  job.in = in;
  job.out = out;
  job.teacher = teacher;
  job.threads = threads;
  job.first = first;
  job.count = count;
  ShardLabelReport report;
  std::string error;
  EXPECT_EQ(label_shard(job, &report, [](uint64_t, uint64_t) {}, &error), LabelFault::NONE) << error;
  return file_bytes(out);
}

int run_datagen(const std::string& args) {
  const int raw = std::system((std::string(MURAVO_DATAGEN) + " " + args + " 2>/dev/null >/dev/null").c_str());
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}
}  // namespace

// For both teachers: the output is the input with new labels and nothing else
// changed; it is the same bytes for one thread or three, and slices labelled
// apart and joined give the whole.
TEST(ShardLabelling, NewLabelsOnlyTheSameForAnyThreadsAndSlices) {
  TempDir dir;
  const std::string in = write_fixture(dir);
  const std::string input = file_bytes(in);
  const size_t records = (input.size() - POSITION_SHARD_HEADER_BYTES) / PACKED_POSITION_BYTES;
  ASSERT_GT(records, 20u);
  for (const TeacherOptions& teacher : {osl_search(), own_search()}) {
    SCOPED_TRACE(teacher.kind == TeacherKind::OSL_SEARCH ? "osl-search" : "own-search");
    const std::string whole = label(teacher, in, dir / "one.shard", 1);
    ASSERT_EQ(whole.size(), input.size());
    EXPECT_EQ(whole.substr(0, POSITION_SHARD_HEADER_BYTES), input.substr(0, POSITION_SHARD_HEADER_BYTES));
    size_t changed = 0;
    for (size_t i = 0; i < records; ++i) {
      const size_t at = POSITION_SHARD_HEADER_BYTES + i * PACKED_POSITION_BYTES;
      const std::string a = input.substr(at, PACKED_POSITION_BYTES), b = whole.substr(at, PACKED_POSITION_BYTES);
      EXPECT_EQ(a.substr(0, 4), b.substr(0, 4)) << "record " << i;
      EXPECT_EQ(a.substr(6), b.substr(6)) << "record " << i;
      changed += a.substr(4, 2) != b.substr(4, 2);
    }
    EXPECT_GT(changed, records / 2);

    EXPECT_EQ(label(teacher, in, dir / "three.shard", 3), whole);

    label(teacher, in, dir / "a.shard", 2, 0, 11);
    label(teacher, in, dir / "b.shard", 1, 11, static_cast<int64_t>(records) - 11 - 4);
    label(teacher, in, dir / "c.shard", 2, records - 4, -1);
    uint64_t joined = 0;
    std::string error;
    ASSERT_EQ(join_shards({dir / "a.shard", dir / "b.shard", dir / "c.shard"}, dir / "joined.shard", &joined, &error),
              LabelFault::NONE)
        << error;
    EXPECT_EQ(joined, records);
    EXPECT_EQ(file_bytes(dir / "joined.shard"), whole);
  }
}

// A mate at once is worth the labeller's mate clamp for the mating side, from
// BLACK's view like every label; a side with no move has lost, unsearched.
TEST(ShardLabelling, MatesGetTheMateClamp) {
  const struct {
    const char* sfen;
    int label;
    LabelSource source;
  } cases[] = {
      {BLACK_MATES_IN_ONE, kMateLabel, LabelSource::SEARCHED},
      {WHITE_MATES_IN_ONE, -kMateLabel, LabelSource::SEARCHED},
      {WHITE_IS_MATED, kMateLabel, LabelSource::MATED},
  };
  for (const TeacherOptions& teacher : {osl_search(), own_search()}) {
    prepare(teacher);
    const std::unique_ptr<SearchTeacher> t = make_teacher(teacher);
    for (const auto& c : cases) {
      const TeacherLabel got = t->label(record_of(c.sfen));
      EXPECT_EQ(got.label, c.label) << c.sfen;
      EXPECT_EQ(got.source, c.source) << c.sfen;
    }
  }
}

// On a position won by material, whichever side is to move, both searches give
// the sign libosl's quiescence label gives, and a large value: the side to
// move's score is turned to BLACK's view and to centipawns.
TEST(ShardLabelling, SearchLabelsAgreeWithTheQuiescenceLabelsSign) {
  load_weights_once();
  Labeller quiescence;
  for (const TeacherOptions& teacher : {osl_search(), own_search()}) {
    prepare(teacher);
    const std::unique_ptr<SearchTeacher> t = make_teacher(teacher);
    const struct {
      const char* sfen;
      int sign;  // of the labels: BLACK's view
    } cases[] = {{BLACK_AHEAD_B, 1}, {BLACK_AHEAD_W, 1}, {WHITE_AHEAD_B, -1}, {WHITE_AHEAD_W, -1}};
    for (const auto& [sfen, sign] : cases) {
      osl::NumEffectState state;
      std::string error;
      ASSERT_TRUE(osl_state_from_sfen(sfen, &state, &error)) << error;
      quiescence.new_game();
      const int old_label = quiescence.label(state);
      EXPECT_GT(old_label * sign, 500) << sfen;
      const TeacherLabel got = t->label(record_of(sfen));
      EXPECT_GT(got.label * sign, 500) << sfen;
      EXPECT_LT(got.label * sign, kMateLabel) << sfen;
    }
  }
}

// What the command line cannot use is refused with status 2 before any search.
TEST(ShardLabelling, CommandLineRefusesBadInputWithStatus2) {
  TempDir dir;
  const std::string good = write_fixture(dir);
  const std::string cut = dir / "cut.shard";
  {
    const std::string bytes = file_bytes(good);
    std::ofstream(cut, std::ios::binary) << bytes.substr(0, bytes.size() - 7);
  }
  const std::string out = " --out " + (dir / "out.shard");
  const std::string osl = " --by osl-search --nodes 100";
  const std::string cases[] = {
      "label",
      "label /nonexistent/in.shard" + out + osl,
      "label " + cut + out + osl,
      "label " + good + out,
      "label " + good + out + " --by frob --nodes 100",
      "label " + good + out + " --by osl-search",
      "label " + good + out + " --by osl-search --nodes 100 --depth 3",
      "label " + good + out + " --by osl-search --nodes 0",
      "label " + good + out + " --by osl-search --nodes 12x",
      "label " + good + out + " --by osl-search --depth",
      "label " + good + out + osl + " --threads 0",
      "label " + good + out + osl + " --first 1000",
      "label " + good + out + osl + " --first 2 --count 1000",
      "label " + good + out + osl + " --count -1",
      "label " + good + out + osl + " --fv " + good,
      "label " + good + out + " --by own-search --depth 2",
      "label " + good + out + " --by own-search --depth 2 --fv /nonexistent/fv.bin",
      "label " + good + osl,
      "join " + good,
      "join " + good + " /nonexistent/in.shard" + out,
      "join " + cut + out,
  };
  for (const std::string& args : cases) EXPECT_EQ(run_datagen(args), 2) << args;
  EXPECT_FALSE(fs::exists(dir / "out.shard"));
  EXPECT_EQ(run_datagen("label " + good + out + osl + " --first 3 --count 2"), 0);
  EXPECT_EQ(fs::file_size(dir / "out.shard"), POSITION_SHARD_HEADER_BYTES + 2u * PACKED_POSITION_BYTES);
}

// The figures printed at the end, on labels whose answers are known.
TEST(ShardLabelling, AgreementFigures) {
  const struct {
    std::vector<std::pair<int, int>> pairs;  // old, new
    double mean_abs_diff, correlation;
  } cases[] = {
      {{{100, 100}, {-50, -50}, {300, 300}}, 0, 1},
      {{{100, -100}, {-50, 50}, {300, -300}}, 300, -1},
      {{{0, 10}, {100, 210}, {200, 410}}, 110, 1},  // new = 2 old + 10
      {{{5, 7}, {5, 9}}, 3, 0},                     // no spread: no correlation
  };
  for (const auto& c : cases) {
    LabelAgreement a;
    for (const auto& [o, n] : c.pairs) a.add(o, n);
    EXPECT_DOUBLE_EQ(a.mean_abs_diff(), c.mean_abs_diff);
    EXPECT_NEAR(a.correlation(), c.correlation, 1e-12);
  }
}
