/*
 * Builds move records directly; a drop stores its negated piece type in from, where a board move
 * has a square from 0 up.
 */
#include "tests/support/test_moves.h"

Move board_move(int from, int to, bool promote) {
  Move m;
  m.from = static_cast<int8_t>(from);
  m.to = static_cast<int8_t>(to);
  m.promote = promote ? 1 : 0;
  return m;
}

Move drop_move(int type, int to) {
  Move m;
  m.from = static_cast<int8_t>(-type);
  m.to = static_cast<int8_t>(to);
  return m;
}
