#include "game/time_manager.h"

#include <algorithm>

#include "position/piece.h"

namespace {
// Moves still to play, as a share of the remaining time: many early, fewer late.
int64_t moves_to_go(int32_t game_ply) { return std::max<int64_t>(20, 50 - game_ply / 4); }

int32_t clamp_ms(int64_t ms) { return static_cast<int32_t>(std::clamp<int64_t>(ms, 1, NO_TIME_LIMIT - 1)); }
}  // namespace

TimeBudget allocate_time(const GoRequest& go, int side, int32_t game_ply, int32_t margin_ms) {
  if (go.infinite) return {NO_TIME_LIMIT, NO_TIME_LIMIT};
  if (go.movetime >= 0) {
    const int32_t ms = clamp_ms(std::max(go.movetime - margin_ms, go.movetime / 2));
    return {ms, ms};
  }
  const int64_t own_time = side == BLACK ? go.btime : go.wtime;
  const int64_t increment = std::max<int64_t>(side == BLACK ? go.binc : go.winc, 0);
  const int64_t byoyomi = std::max<int64_t>(go.byoyomi, 0);
  if (own_time < 0 && byoyomi == 0 && increment == 0) return {NO_TIME_LIMIT, NO_TIME_LIMIT};
  const int64_t remaining = std::max<int64_t>(own_time, 0);

  // What the clock allows, less the margin; a margin larger than half of it
  // gives way, so that a short byoyomi still leaves a search.
  const int64_t allowed = remaining + byoyomi;
  const int64_t usable = std::max(allowed - margin_ms, allowed / 2);

  // The share of this move: an even part of the remaining time, the increment
  // that comes back after the move and the byoyomi that is lost if not used.
  // An iteration begun within the share may run on up to three times the even
  // part, never past what the clock allows.
  const int64_t even_part = remaining / moves_to_go(game_ply);
  const int64_t hard =
      std::min(usable, std::max(3 * even_part + increment + byoyomi - margin_ms, (increment + byoyomi) / 2));
  // With nothing left but the byoyomi, what the move does not use is lost.
  const int64_t soft = remaining == 0 ? hard : std::min(hard, (even_part + increment) * 3 / 5 + byoyomi * 3 / 4);
  return {clamp_ms(soft), clamp_ms(hard)};
}
