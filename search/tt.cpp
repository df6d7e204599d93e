#include "search/tt.h"

#include "movegen/legal.h"
#include "position/make_move.h"

TTEntry transposition_table[2][TT_SLOTS];
int32_t shash_hit = 0;

namespace {
// The slots stored to since the last clear (flagged by `written`), so that a
// clear after a short search visits only those instead of the whole table.
uint32_t written_slots[2 * TT_SLOTS];
uint32_t written_count = 0;
bool cleared_once = false;  // the first clear visits every slot

void empty_slot(TTEntry& e) {
  e.key = 0;
  e.value = 0;
  e.stamp = 0;
  e.depth = -1;
  e.written = 0;
}
}  // namespace

void tt_clear() {
  TTEntry* slots = &transposition_table[0][0];
  if (cleared_once) {
    for (uint32_t i = 0; i < written_count; ++i) empty_slot(slots[written_slots[i]]);
  } else {
    for (uint32_t i = 0; i < 2 * TT_SLOTS; ++i) empty_slot(slots[i]);
    cleared_once = true;
  }
  written_count = 0;
}

void tt_store(uint64_t key, int side, int32_t value, int32_t alpha, int32_t beta, int32_t depth,
              const Move& move) {
  // 1. One slot per index; the slot's key plays no part in the rules below.
  TTEntry& e = transposition_table[side][key & TT_MASK];
  // 2. A same-ply slot keeps out shallower stores and repetition scores.
  if (static_cast<int32_t>(e.stamp) == game_ply &&
      (e.depth > depth || value == REPETITION_VALUE || value == -REPETITION_VALUE))
    return;
  // 3. Entry.
  if (!e.written) {
    e.written = 1;
    written_slots[written_count++] = static_cast<uint32_t>(&e - &transposition_table[0][0]);
  }
  e.key = key;
  e.depth = static_cast<int8_t>(depth);
  e.value = value;
  e.stamp = static_cast<int16_t>(game_ply);
  // 4. Moves: a repeated best move erases the second one.
  if (same_move(move, e.best_move)) {
    e.second_move.from = MOVE_NONE;
  } else {
    e.second_move = e.best_move;
    e.best_move = move;
  }
  // 5. Bound against the window passed in.
  e.bound = value <= alpha ? BOUND_UPPER : value < beta ? BOUND_EXACT : BOUND_LOWER;
}

void tt_seed_line(int side, const Position& start, const Move* line) {
  constexpr int MAX_SEEDED_MOVES = 16;
  int n = 0;
  while (n < MAX_SEEDED_MOVES && is_move(line[n])) ++n;
  Position p = start;
  int s = side;
  for (int j = 0; j < n; ++j) {
    // A row can carry stale moves from another branch behind its real line;
    // playing one would corrupt the walk, so the line ends there.
    if (!is_legal_move(s, p, line[j])) break;
    tt_store(position_key(p), s, -INFINITE_SCORE, -INFINITE_SCORE + 1, INFINITE_SCORE, 4 * (n - j),
             line[j]);
    make_move(s, p, line[j]);
    s = 1 - s;
  }
}
