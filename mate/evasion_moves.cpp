#include "mate/evasion_moves.h"

#include "movegen/evasions.h"
#include "movegen/legal.h"
#include "movegen/perft.h"

int generate_mate_evasions(int side, Position& p, Move* list) {
  Move pseudo[EVASIONS_BOUND];
  const int count = generate_evasions(side, p, pseudo);
  int n = 0;
  for (int i = 0; i < count; ++i)
    if (leaves_king_safe(side, p, pseudo[i], true)) pseudo[n++] = pseudo[i];
  return with_unpromoted_forms(side, p, pseudo, n, list);
}

bool has_legal_evasion(int side, Position& p) {
  Move pseudo[EVASIONS_BOUND];
  const int count = generate_evasions(side, p, pseudo);
  for (int i = 0; i < count; ++i)
    if (leaves_king_safe(side, p, pseudo[i], true)) return true;
  return false;
}
