#include "mate/king_escapes.h"

#include "mate/side_squares.h"
#include "movegen/geometry.h"

namespace {
// Whether a slider of `type` on a square reaches a square in `relation` to it (a
// line_relation value seen by its side), paths taken as clear.
inline bool slides_toward(int type, int relation) {
  switch (type) {
    case KY:
      return relation == 1;
    case HI:
    case RY:
      return relation == 1 || relation == 2;
    case KA:
    case UM:
      return relation == 4;
    default:
      return false;
  }
}
}  // namespace

bool keeps_free_square(int mover, const Position& p, const Move& m, const SquareSet& free) {
  int type = m.from < 0 ? -m.from : (p.board[m.from] < 0 ? -p.board[m.from] : p.board[m.from]);
  if (m.promote) type = promote_piece[type];
  return any_square(free, [&](int f) {
    if (f == m.to || step_attack[mover][type][m.to][f] || slides_toward(type, line_relation[mover][m.to][f]))
      return false;
    return m.from < 0 || line_relation[mover][m.from][f] == 0;
  });
}
