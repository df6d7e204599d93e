/*
 * Tries to settle the move with the mate solver alone: it turns the node setting and the running
 * clock into limits, solves from the root position, and on a proof prints one info line and fills
 * the answer.
 */
#include "game/quick_mate.h"

#include <cstdio>
#include <string>

#include "game/go_control.h"
#include "mate/dfpn.h"
#include "position/game_state.h"
#include "position/move_text.h"
#include "position/position.h"
#include "search/control.h"

int32_t quick_mate_nodes = QUICK_MATE_DEFAULT_NODES;

namespace {
// Enough entries for tens of thousands of nodes; a small table is also quick to empty.
constexpr size_t QUICK_MATE_HASH_MB = 8;
}  // namespace

bool quick_mate(int side, ThinkAnswer* answer) {
  if (quick_mate_nodes <= 0) return false;
  const int32_t soft_ms = go_control_soft_ms(side, game_ply);
  MateLimits limits;
  limits.nodes = static_cast<uint64_t>(quick_mate_nodes);
  limits.hash_mb = QUICK_MATE_HASH_MB;
  // A tenth of the soft budget, at least 1 ms: 1450 gives 145, 7 gives 1. Without a time limit the
  // field keeps its default.
  if (soft_ms != NO_TIME_LIMIT) limits.milliseconds = soft_ms / 10 > 0 ? soft_ms / 10 : 1;
  static MateSolver solver;  // keeps its table between moves
  const MateResult r = solver.solve(root_position, side, limits, go_control_stop_flag());
  // The line must hold a move, since r.line[0] is read below.
  if (r.status != MateStatus::MATE || r.line.empty()) return false;
  std::string pv;
  for (const Move& m : r.line) pv += std::string(" ") + move_to_usi(m);
  // A solve timed at 0 ms counts as 1 ms, so the division stays defined.
  const uint64_t nps = r.nodes * 1000 / static_cast<uint64_t>(r.milliseconds > 0 ? r.milliseconds : 1);
  const int plies = static_cast<int>(r.line.size());
  if (info_output)
    std::printf("info depth %d seldepth %d time %lld nodes %llu nps %llu score mate %d hashfull %d pv%s\n", plies,
                plies, static_cast<long long>(r.milliseconds), static_cast<unsigned long long>(r.nodes),
                static_cast<unsigned long long>(nps), plies, r.hashfull, pv.c_str());
  answer->move = move_to_usi(r.line[0]);
  answer->ponder = r.line.size() > 1 ? move_to_usi(r.line[1]) : "";
  return true;
}
