// check-positions FILE ...: decodes and checks every record of position shards
// and prints what they hold. Exit status 1 when a file cannot be read or a
// record is refused.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <unordered_set>

#include "movegen/geometry.h"
#include "tools/cli/commands.h"
#include "tools/cli/game_files.h"
#include "tools/common/progress.h"
#include "tools/learn/packed_position.h"
#include "tools/learn/position_shard.h"

namespace {
// Reads shards record by record, unpacks each record, and prints one line per file and a summary
// over all of them. Records that unpack go into a single ShardStats; refused ones are counted per
// file and then added to its total. A file that cannot be read does not stop the run: the status
// turns to 1 and stays there while the next file is tried.
constexpr int REPORTED_REFUSALS = 20;  // per file; the rest are only counted

struct ShardStats {
  int64_t positions = 0, refused = 0;
  int64_t side[2] = {};
  int64_t results[4] = {};
  int label_min = 0, label_max = 0, ply_min = 0, ply_max = 0;
  double label_sum = 0;
  std::unordered_set<uint32_t> games;
  bool in_game_order = true;
  uint32_t last_game = 0;

  void add(const LabelledPositionRecord& r) {
    // The first record seeds the ranges. Starting from 0 instead, labels 50 and 80 would give a
    // minimum of 0.
    if (positions == 0) {
      label_min = label_max = r.label;
      ply_min = ply_max = r.ply;
    }
    // Game numbers 3, 3, 5 keep the flag, while 3, 5, 4 clear it for good. last_game carries over
    // between files, so a later shard that starts at a lower number clears it too.
    if (positions > 0 && r.game < last_game) in_game_order = false;
    last_game = r.game;
    ++positions;
    ++side[r.side];
    ++results[static_cast<int>(r.result)];
    label_min = std::min<int>(label_min, r.label);
    label_max = std::max<int>(label_max, r.label);
    ply_min = std::min<int>(ply_min, r.ply);
    ply_max = std::max<int>(ply_max, r.ply);
    label_sum += r.label;
    games.insert(r.game);
  }
};
}  // namespace

int tool_check_positions(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: check-positions FILE ...\n");
    return 2;
  }
  init_geometry();
  use_keys(nullptr);
  int status = 0;
  ShardStats stats;
  for (int i = 1; i < argc; ++i) {
    const char* path = argv[i];
    PositionShardReader reader;
    std::string error;
    if (!reader.open(path, &error)) {
      std::fprintf(stderr, "check-positions: %s\n", error.c_str());
      status = 1;
      continue;
    }
    Progress progress(std::string("check-positions ") + path, "records", static_cast<double>(reader.count()));
    int64_t refused = 0;
    PackedPosition packed;
    LabelledPositionRecord r;
    ShardRead got;
    // Any result but RECORD ends the loop; FAILED is then told apart from a normal end, and the
    // records read before it still count.
    while ((got = reader.next(&packed, &error)) == ShardRead::RECORD) {
      progress.update(static_cast<double>(reader.read()));
      if (unpack_position(packed, &r, &error)) {
        stats.add(r);
        continue;
      }
      progress.clear();
      // The count grows even when nothing is printed: with 23 refusals, 20 are shown and the line
      // after the loop reports 3 more. read() already includes this record, so subtracting 1
      // numbers records from 0.
      if (refused++ < REPORTED_REFUSALS)
        std::fprintf(stderr, "%s: record %llu refused: %s\n", path,
                     static_cast<unsigned long long>(reader.read() - 1), error.c_str());
    }
    if (got == ShardRead::FAILED) {
      std::fprintf(stderr, "check-positions: %s\n", error.c_str());
      status = 1;
    }
    if (refused > REPORTED_REFUSALS)
      std::fprintf(stderr, "%s: %lld more refused records not shown\n", path,
                   static_cast<long long>(refused - REPORTED_REFUSALS));
    if (refused > 0) status = 1;
    stats.refused += refused;
    std::printf("%s: %llu records, %lld refused\n", path, static_cast<unsigned long long>(reader.read()),
                static_cast<long long>(refused));
  }
  const ShardStats& s = stats;
  std::printf("positions %lld (BLACK to move %lld, WHITE %lld), refused %lld\n", static_cast<long long>(s.positions),
              static_cast<long long>(s.side[BLACK]), static_cast<long long>(s.side[WHITE]),
              static_cast<long long>(s.refused));
  // Without an accepted record the ranges hold no data and the mean would divide by zero.
  if (s.positions > 0) {
    std::printf("games %zu (records in game order: %s)\n", s.games.size(), s.in_game_order ? "yes" : "no");
    std::printf("ply %d..%d, label %d..%d (mean %.1f, BLACK's view)\n", s.ply_min, s.ply_max, s.label_min,
                s.label_max, s.label_sum / static_cast<double>(s.positions));
    std::printf("results:");
    // Sets the printing order; the counts themselves are indexed by the enum's value.
    const GameResult order[] = {GameResult::BLACK_WIN, GameResult::WHITE_WIN, GameResult::DRAW, GameResult::UNKNOWN};
    for (GameResult k : order)
      std::printf("%s %s %lld", k == order[0] ? "" : ",", game_result_name(k),
                  static_cast<long long>(s.results[static_cast<int>(k)]));
    std::printf("\n");
  }
  return status;
}
