#include "search/standard_info.h"

#include <cstdio>
#include <cstdlib>

#include "position/game_state.h"
#include "position/move_text.h"
#include "position/piece.h"
#include "position/position.h"
#include "search/clock.h"
#include "search/control.h"
#include "search/line_text.h"
#include "search/search_thread.h"
#include "search/tt.h"

namespace {
// Beyond this a score comes from a captured king, a mate or a mating pawn drop
// (the special scores), never from the evaluation.
constexpr int32_t MATE_THRESHOLD = 80000;
constexpr int32_t HASHFULL_SAMPLE = 1000;
}  // namespace

std::string standard_score_text(int32_t score, int line_moves) {
  if (score >= MATE_THRESHOLD || score <= -MATE_THRESHOLD) {
    // The special scores carry no distance; the best line ends at the mate.
    const int plies = line_moves > 0 ? line_moves : 1;
    return "mate " + std::to_string(score > 0 ? plies : -plies);
  }
  return "cp " + std::to_string(standard_score_cp(score));
}

int32_t standard_score_cp(int32_t score) {
  if (score >= MATE_THRESHOLD) return MATE_CP;
  if (score <= -MATE_THRESHOLD) return -MATE_CP;
  const int32_t pawn = piece_value[FU] > 0 ? piece_value[FU] : 100;
  return static_cast<int32_t>(static_cast<int64_t>(score) * 100 / pawn);
}

int32_t tt_hashfull() {
  int32_t used = 0;
  for (int side = 0; side < 2; ++side)
    for (int32_t i = 0; i < HASHFULL_SAMPLE / 2; ++i) {
      const TTEntry& e = tt_slots[side][i];
      if (e.depth >= 0 && e.key != 0 && e.stamp == static_cast<int16_t>(game_ply)) ++used;
    }
  return used * 1000 / HASHFULL_SAMPLE;
}

void print_standard_info(const SearchThread& t, int32_t depth, int32_t score, const Move* line) {
  char moves[PV_LINE_LENGTH * 8 + 1];
  line_text(moves, sizeof moves, line, PV_LINE_LENGTH, move_to_usi, ' ');
  int count = 0;
  while (count < PV_LINE_LENGTH && is_move(line[count])) ++count;
  const uint32_t elapsed = tick_count() - static_cast<uint32_t>(search_control.start_tick);
  const uint32_t nodes = static_cast<uint32_t>(t.node_count);
  const uint64_t nps = static_cast<uint64_t>(nodes) * 1000 / (elapsed > 0 ? elapsed : 1);
  // Drop the trailing blank of the line text.
  size_t length = 0;
  while (moves[length] != '\0') ++length;
  if (length > 0) moves[length - 1] = '\0';
  // One call, so that no other output line can split it.
  std::printf("info depth %d seldepth %d time %u nodes %u nps %llu score %s hashfull %d%s%s\n", depth,
              t.selective_depth > depth ? t.selective_depth : depth, elapsed, nodes,
              static_cast<unsigned long long>(nps), standard_score_text(score, count).c_str(), tt_hashfull(),
              length > 0 ? " pv " : "", moves);
}
