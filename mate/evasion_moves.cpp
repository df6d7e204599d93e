#include "mate/evasion_moves.h"

#include "movegen/evasions.h"
#include "movegen/legal.h"
#include "movegen/perft.h"

namespace {
// Scratch of the pseudo-legal answers, kept between calls: a local array would have
// every record constructed (set to "no move") on every call, a fifth of the solver's time.
thread_local Move pseudo[EVASIONS_BOUND];
}  // namespace

int generate_mate_evasions(int side, Position& p, Move* list) {
  const int count = generate_evasions(side, p, pseudo);
  int n = 0;
  for (int i = 0; i < count; ++i)
    if (leaves_king_safe(side, p, pseudo[i], true)) pseudo[n++] = pseudo[i];
  return with_unpromoted_forms(side, p, pseudo, n, list);
}

bool has_legal_evasion(int side, Position& p) {
  // Most checks leave the king a square to step to: look for one before generating the
  // captures and blocks.
  if (king_can_step_away(side, p)) return true;
  const int count = generate_evasions(side, p, pseudo);
  for (int i = 0; i < count; ++i)
    if (leaves_king_safe(side, p, pseudo[i], true)) return true;
  return false;
}
