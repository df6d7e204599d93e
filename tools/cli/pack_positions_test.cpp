// pack-positions and check-positions as a user runs them: text files in, one
// shard out, every record checked.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "movegen/geometry.h"
#include "position/sfen.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_keys.h"
#include "tests/support/test_positions.h"
#include "tests/support/tool_run.h"
#include "tools/learn/packed_position.h"
#include "tools/learn/position_shard.h"

namespace {
constexpr const char* SAMPLE_GAMES = MURAVO_SOURCE_DIR "/tests/data/labelled-sample.txt";
constexpr int SAMPLE_POSITIONS = 3696;  // labels in the sample, one a position

// Board, side and hands without a move number. The walk file appends 41 to it, while to_sfen is
// expected to end in 1 whatever the ply.
constexpr const char* MIDDLE = "ln1g3nl/1r1s1kg2/p2ppp1pp/2p3p2/7P1/2P1P4/PPSPsPP1P/2G2S1R1/LN2KG1NL w BPb";

// Writes seven lines: 1, 2 and 5 are packed, 3 is a comment, and 4, 6 and 7 are refused for
// different reasons. The tests rely on these line numbers and on this order.
void write_walk_file(const std::string& path) {
  std::ofstream f(path);
  f << "3\t1\tlnsgkgsnl/1r5b1/ppppppppp/9/9/2P6/PP1PPPPPP/1B5R1/LNSGKGSNL w - 2\t-31\n";
  // Ends in CR LF: the packer has to drop the CR, or it would be left attached to the label.
  f << "3\t1\t" << MIDDLE << " 41\t-250\r\n";
  f << "# a comment\n";
  f << "4\t-1\tnot a position b - 1\t10\n";                          // line 4
  f << "4294967295\t0\t8k/9/9/9/9/9/9/9/K8 b 2R2B4G4S4N4L18P 1\t30000\n";
  f << "5\t0\t4k4/9/9/9/9/9/9/4r4/4K4 w - 1\t0\n";                  // line 6: BLACK's king en prise
  f << "4294967296\t0\t8k/9/9/9/9/9/9/9/K8 b - 1\t0\n";             // line 7
}

// Unpacks records until the reader returns anything but RECORD. One that fails to unpack is
// reported but keeps its place, so an index in the result equals the record's number in the shard.
std::vector<LabelledPositionRecord> read_shard(const std::string& path) {
  std::vector<LabelledPositionRecord> records;
  PositionShardReader reader;
  std::string error;
  EXPECT_TRUE(reader.open(path.c_str(), &error)) << error;
  PackedPosition packed;
  while (reader.next(&packed, &error) == ShardRead::RECORD) {
    records.emplace_back();
    EXPECT_TRUE(unpack_position(packed, &records.back(), &error)) << error;
  }
  return records;
}

TEST(PackPositions, WalkLinesAndGamesBecomeOneShardThatChecksClean) {
  // Sets up this process only; the tool that run_tools starts does its own setup.
  init_geometry();
  use_default_test_keys();
  TempDir dir;
  write_walk_file(dir.file("walk.txt"));
  const std::string shard = dir.file("out.shard");
  // Input order fixes record order: the three walk records come first, so the sample games start
  // at record 3.
  const ToolRun pack = run_tools(dir, "pack-positions \"" + shard + "\" \"" + dir.file("walk.txt") + "\" \"" +
                                          SAMPLE_GAMES + "\"");
  ASSERT_EQ(pack.status, 0) << pack.err;
  for (const char* refused : {"walk.txt:4: ", "walk.txt:6: not a legal position: side not to move in check",
                              "walk.txt:7: game number past"})
    EXPECT_NE(pack.err.find(refused), std::string::npos) << refused << "\n" << pack.err;
  // The comment line counts as a line but is neither packed nor refused: 3 + 3 + 1 = 7.
  EXPECT_NE(pack.out.find("7 lines, 3 positions packed, 3 refused"), std::string::npos) << pack.out;
  EXPECT_NE(pack.out.find("3699 positions"), std::string::npos) << pack.out;

  const std::vector<LabelledPositionRecord> records = read_shard(shard);
  // Stops the test on a wrong count, since the checks below index into the list.
  ASSERT_EQ(records.size(), 3u + SAMPLE_POSITIONS);
  const LabelledPositionRecord& middle = records[1];
  EXPECT_EQ(to_sfen(middle.position, middle.side), std::string(MIDDLE) + " 1");
  EXPECT_EQ(middle.game, 3u);
  // The ply is the SFEN's move number less one: 41 gives 40.
  EXPECT_EQ(middle.ply, 40);
  EXPECT_EQ(middle.label, -250);
  EXPECT_EQ(middle.result, GameResult::BLACK_WIN);
  EXPECT_EQ(records[2].game, 4294967295u);
  EXPECT_EQ(records[2].result, GameResult::DRAW);
  EXPECT_EQ(records[2].label, 30000);
  // The games follow, numbered from 0, a record for every labelled position.
  const LabelledPositionRecord& first = records[3];
  EXPECT_EQ(to_sfen(first.position, first.side), "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1");
  EXPECT_EQ(first.game, 0u);
  EXPECT_EQ(first.ply, 0);
  EXPECT_EQ(first.result, GameResult::BLACK_WIN);
  // The sample's 40 games are numbered 0 to 39.
  EXPECT_EQ(records.back().game, 39u);
  EXPECT_EQ(records[4].ply, 1);
  EXPECT_EQ(records[4].side, WHITE);

  const ToolRun check = run_tools(dir, "check-positions \"" + shard + "\"");
  EXPECT_EQ(check.status, 0) << check.err;
  // Games are counted by distinct number: 0 to 39 from the sample plus 4294967295 make 41, because
  // the walk's game 3 shares its number with a sample game. Order is "no" because 0 follows
  // 4294967295.
  for (const char* line : {"positions 3699 (", "refused 0", "games 41 (records in game order: no)",
                           "label -30000..30000"})
    EXPECT_NE(check.out.find(line), std::string::npos) << line << "\n" << check.out;
}

// A record that does not decode is named with its number, and the status says so.
TEST(PackPositions, CheckNamesTheRefusedRecords) {
  init_geometry();
  use_default_test_keys();
  TempDir dir;
  const std::string shard = dir.file("bad.shard");
  LabelledPositionRecord r;
  r.position = position_from_sfen("lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1");
  std::string error;
  PackedPosition good, bad;
  ASSERT_TRUE(pack_position(r, &good, &error)) << error;
  bad = good;
  // Sets bits in the last byte, beyond where this position's encoding ends, which decoding must
  // refuse.
  bad.bytes[PACKED_POSITION_BYTES - 1] = 0xFF;
  {
    PositionShardWriter w;
    ASSERT_TRUE(w.open(shard.c_str(), &error));
    // Records are numbered from 0, so the bad one is record 1. The good one after it shows that
    // checking goes on past a refusal: 2 positions are still counted.
    for (const PackedPosition* p : {&good, &bad, &good}) ASSERT_TRUE(w.write(*p, &error));
    ASSERT_TRUE(w.close(&error)) << error;
  }
  const ToolRun check = run_tools(dir, "check-positions \"" + shard + "\"");
  EXPECT_EQ(check.status, 1);
  EXPECT_NE(check.err.find("record 1 refused: bits set after the hands"), std::string::npos) << check.err;
  EXPECT_NE(check.out.find("3 records, 1 refused"), std::string::npos) << check.out;
  EXPECT_NE(check.out.find("positions 2 ("), std::string::npos) << check.out;
}
}  // namespace
