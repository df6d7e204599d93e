#include "search/counter_moves.h"

namespace {
// Move has non-zero default members, so a plain array of them would be stored
// in the executable image (7.8 MB); a non-constexpr constructor keeps it in .bss.
struct CounterMoveStorage {
  Move moves[HISTORY_SIZE];
  CounterMoveStorage() {}
};
CounterMoveStorage storage;
}  // namespace

Move (&counter_moves)[HISTORY_SIZE] = storage.moves;

void clear_counter_moves() {
  for (Move& m : counter_moves) m.from = MOVE_NONE;
}
