// How the generators write a move: the first four bytes of a Move record only;
// the search's annotation bytes after them are left as they are.
#pragma once
#include "position/move.h"

inline void put_move(Move* out, int from, int to, int piece, int promote) {
  out->from = static_cast<int8_t>(from);
  out->to = static_cast<int8_t>(to);
  out->piece = static_cast<int8_t>(piece);
  out->promote = static_cast<uint8_t>(promote);
}
