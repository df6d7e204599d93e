#include "mate/evasion_moves.h"

#include "movegen/attacks.h"
#include "movegen/evasions.h"
#include "movegen/geometry.h"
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
  const int k = p.king_square[side];
  const int8_t king = p.board[k];
  p.board[k] = 0;  // lifted, so that a slider through its square is seen
  const SquareList& targets = step_targets[side][STEP_KING][k];
  bool escape = false;
  for (int i = 0; i < targets.count && !escape; ++i) {
    const int to = targets.squares[i];
    const int code = p.board[to];
    escape = !(side == BLACK ? code > 0 : code < 0) && find_attacker(side, p, to) == -1;
  }
  p.board[k] = king;
  if (escape) return true;
  const int count = generate_evasions(side, p, pseudo);
  for (int i = 0; i < count; ++i)
    if (leaves_king_safe(side, p, pseudo[i], true)) return true;
  return false;
}
