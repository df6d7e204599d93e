#include "search/tt.h"

#include <memory>
#include <new>

#include "movegen/legal.h"
#include "position/make_move.h"

namespace {
TTEntry default_tables[2][TT_SLOTS];
std::unique_ptr<TTEntry[]> heap_tables;  // both tables, when not the default size
}  // namespace

TTEntry* tt_slots[2] = {default_tables[0], default_tables[1]};
uint64_t tt_mask = TT_MASK;
int32_t shash_hit = 0;

namespace {
// The slots stored to since the last clear (flagged by `written`), as offsets
// from tt_slots[0] (both tables are one block), so that a clear after a short
// search visits only those instead of the whole table. Past the list's
// capacity, or when the table is new, the next clear visits every slot.
constexpr uint32_t WRITTEN_CAPACITY = 2 * TT_SLOTS;
uint32_t written_slots[WRITTEN_CAPACITY];
uint64_t written_count = 0;
bool full_clear_due = true;

void empty_slot(TTEntry& e) {
  e.key = 0;
  e.value = 0;
  e.stamp = 0;
  e.depth = -1;
  e.written = 0;
}
}  // namespace

void tt_clear() {
  TTEntry* slots = tt_slots[0];
  if (full_clear_due || written_count > WRITTEN_CAPACITY) {
    for (uint64_t i = 0; i < 2 * (tt_mask + 1); ++i) empty_slot(slots[i]);
    full_clear_due = false;
  } else {
    for (uint64_t i = 0; i < written_count; ++i) empty_slot(slots[written_slots[i]]);
  }
  written_count = 0;
}

bool tt_resize(int32_t megabytes) {
  if (megabytes < 1) megabytes = 1;
  const uint64_t bytes = static_cast<uint64_t>(megabytes) * 1024 * 1024;
  uint64_t slots = 1;
  while (slots * 2 * 2 * sizeof(TTEntry) <= bytes) slots *= 2;
  if (slots - 1 == tt_mask) {
    tt_clear();
    return true;
  }
  if (slots == TT_SLOTS) {
    heap_tables.reset();
    tt_slots[0] = default_tables[0];
    tt_slots[1] = default_tables[1];
  } else {
    std::unique_ptr<TTEntry[]> tables(new (std::nothrow) TTEntry[2 * slots]);
    if (!tables) return false;
    heap_tables = std::move(tables);
    tt_slots[0] = heap_tables.get();
    tt_slots[1] = heap_tables.get() + slots;
  }
  tt_mask = slots - 1;
  full_clear_due = true;
  tt_clear();
  return true;
}

void tt_store(uint64_t key, int side, int32_t value, int32_t alpha, int32_t beta, int32_t depth,
              const Move& move) {
  // 1. One slot per index; the slot's key plays no part in the rules below.
  TTEntry& e = tt_slots[side][key & tt_mask];
  // 2. A same-ply slot keeps out shallower stores and repetition scores.
  if (static_cast<int32_t>(e.stamp) == game_ply &&
      (e.depth > depth || value == REPETITION_VALUE || value == -REPETITION_VALUE))
    return;
  // 3. Entry.
  if (!e.written) {
    e.written = 1;
    if (written_count < WRITTEN_CAPACITY)
      written_slots[written_count] = static_cast<uint32_t>(&e - tt_slots[0]);
    ++written_count;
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
