/*
 * Keeps two depth-weighted counters per history_index slot: how much a quiet, non-promoting move
 * was tried, and how much it proved good. history_update raises them from the ply's move list;
 * prepare_history clears or fades both tables.
 */
#include "search/history.h"

#include <cstring>

#include "search/ply_state.h"

uint16_t history_good[HISTORY_SIZE];
uint16_t history_tried[HISTORY_SIZE];
uint8_t history_reset_flag = 1;

void history_update(int side, const Position& p, int ply, const Move& good, int32_t depth,
                    int count) {
  constexpr uint16_t TRIED_LIMIT = 10000;
  // 1. Only quiet, non-promoting moves learn.
  if (good.tactical != 0 || good.promote != 0) return;
  // 2. Additions are 16-bit unsigned.
  const uint16_t inc = depth < 0 ? 1 : static_cast<uint16_t>(depth);
  // 3. Every quiet move visited counts as tried, the good one included.
  bool matched = false;
  const Move* list = move_lists[ply];
  for (int i = 0; i < count; ++i) {
    const Move& m = list[i];
    if (m.tactical != 0 || m.promote != 0) continue;
    const int32_t h = history_index(side, p, m);
    history_tried[h] = static_cast<uint16_t>(history_tried[h] + inc);
    // Both counters halve together, which keeps their ratio while holding the 16-bit sums down:
    // 10001 tried and 5000 good become 5000 and 2500.
    if (history_tried[h] > TRIED_LIMIT) {
      history_good[h] >>= 1;
      history_tried[h] >>= 1;
    }
    if (!matched && same_move(m, good)) matched = true;
  }
  // 4. The good move itself.
  const int32_t h = history_index(side, p, good);
  history_good[h] = static_cast<uint16_t>(history_good[h] + inc);
  // The good move was not among the first `count` moves, so the loop missed it.
  if (!matched) history_tried[h] = static_cast<uint16_t>(history_tried[h] + inc);
}

void prepare_history() {
  if (history_reset_flag) {
    std::memset(history_good, 0, sizeof history_good);
    std::memset(history_tried, 0, sizeof history_tried);
    history_reset_flag = 0;
    return;
  }
  // Dividing by 1024 leaves little old weight: 10000 becomes 9, anything below 1024 becomes 0.
  for (int i = 0; i < HISTORY_SIZE; ++i) {
    history_good[i] >>= 10;
    history_tried[i] >>= 10;
  }
}
