// The per-piece move walks shared by the full and the capture generator, written once
// per side (SIDE is a template argument, so the own/enemy test is one sign test) and
// inlined into both generators. CAPTURES keeps only moves onto enemy pieces.
#pragma once
#include "movegen/geometry.h"
#include "movegen/move_record.h"
#include "position/position.h"

namespace piece_moves {

template <int SIDE>
inline bool is_own(int code) {
  return SIDE == BLACK ? code > 0 : code < 0;
}
template <int SIDE>
inline bool is_enemy(int code) {
  return SIDE == BLACK ? code < 0 : code > 0;
}

// Step rule: no promotion, both forms (plain first), or the promoting form only when the
// destination's entry is 2.
template <int SIDE>
inline int put_step(Move* out, int from, int to, int code, int type) {
  const uint8_t* rule = promotion_rule[SIDE][type];
  put_move(out, from, to, code, 0);
  if ((rule[from] | rule[to]) == 0) return 1;
  if (rule[to] == 2) {
    out->promote = 1;
    return 1;
  }
  put_move(out + 1, from, to, code, 1);
  return 2;
}

template <int SIDE, bool CAPTURES>
inline int step(const Position& p, int kind, int from, Move* out) {
  const int code = p.board[from];
  const int type = SIDE == BLACK ? code : -code;
  const SquareList& targets = step_targets[SIDE][kind][from];
  int n = 0;
  for (int i = 0; i < targets.count; ++i) {
    int to = targets.squares[i];
    int target = p.board[to];
    if (CAPTURES ? !is_enemy<SIDE>(target) : is_own<SIDE>(target)) continue;
    n += put_step<SIDE>(out + n, from, to, code, type);
  }
  return n;
}

template <int SIDE, bool CAPTURES>
inline int lance(const Position& p, int from, Move* out) {
  const int code = p.board[from];
  const SquareList& ray = SIDE == BLACK ? ray_up[from] : ray_down[from];
  int n = 0;
  for (int i = 0; i < ray.count; ++i) {
    int to = ray.squares[i];
    int target = p.board[to];
    if (is_own<SIDE>(target)) break;
    if (!CAPTURES || target != 0) n += put_step<SIDE>(out + n, from, to, code, KY);
    if (target != 0) break;
  }
  return n;
}

// One ray of a bishop, rook, horse or dragon: a single form, promoting when the origin or
// the destination has a non-zero rule entry (never for UM and RY).
template <int SIDE, bool CAPTURES>
inline int slide(const Position& p, int from, const SquareList& ray, Move* out) {
  const int code = p.board[from];
  const uint8_t* rule = promotion_rule[SIDE][SIDE == BLACK ? code : -code];
  const int from_rule = rule[from];
  int n = 0;
  for (int i = 0; i < ray.count; ++i) {
    int to = ray.squares[i];
    int target = p.board[to];
    if (is_own<SIDE>(target)) break;
    if (!CAPTURES || target != 0) put_move(out + n++, from, to, code, (from_rule | rule[to]) != 0);
    if (target != 0) break;
  }
  return n;
}

// The four rays from `first` on (RAY_UP: the rook's up, down, left, right; RAY_UP_LEFT:
// the bishop's up-left, up-right, down-left, down-right).
template <int SIDE, bool CAPTURES>
inline int four_rays(const Position& p, int from, int first, Move* out) {
  int n = 0;
  for (int dir = first; dir < first + 4; ++dir)
    n += slide<SIDE, CAPTURES>(p, from, rays[dir][from], out + n);
  return n;
}

template <int SIDE, bool CAPTURES>
inline int bishop(const Position& p, int from, Move* out) {
  return four_rays<SIDE, CAPTURES>(p, from, RAY_UP_LEFT, out);
}

template <int SIDE, bool CAPTURES>
inline int rook(const Position& p, int from, Move* out) {
  return four_rays<SIDE, CAPTURES>(p, from, RAY_UP, out);
}

// Most records one piece can produce: a horse or dragon has 4 steps and 16 ray squares; a
// silver 5 steps in two forms; a lance 8 squares with two forms on one of them.
constexpr int PIECE_MOVES_BOUND = 20;

// Every move of the piece on `from` (of type `type` >= 1), in table order.
template <int SIDE, bool CAPTURES>
inline int piece(const Position& p, int type, int from, Move* out) {
  switch (type) {
    case FU:
      return step<SIDE, CAPTURES>(p, STEP_PAWN, from, out);
    case KY:
      return lance<SIDE, CAPTURES>(p, from, out);
    case KE:
      return step<SIDE, CAPTURES>(p, STEP_KNIGHT, from, out);
    case GI:
      return step<SIDE, CAPTURES>(p, STEP_SILVER, from, out);
    case KA:
      return bishop<SIDE, CAPTURES>(p, from, out);
    case HI:
      return rook<SIDE, CAPTURES>(p, from, out);
    case OU:
      return step<SIDE, CAPTURES>(p, STEP_KING, from, out);
    case UM: {
      int n = step<SIDE, CAPTURES>(p, STEP_ORTHO, from, out);
      return n + bishop<SIDE, CAPTURES>(p, from, out + n);
    }
    case RY: {
      int n = step<SIDE, CAPTURES>(p, STEP_DIAG, from, out);
      return n + rook<SIDE, CAPTURES>(p, from, out + n);
    }
    default:  // KI, TO, NY, NK, NG
      return step<SIDE, CAPTURES>(p, STEP_GOLD, from, out);
  }
}

// piece() into `out` while at least PIECE_MOVES_BOUND records of room remain; past that,
// through a scratch list, copying only the records that fit (the list's 4 generator bytes).
template <int SIDE, bool CAPTURES>
inline int piece_guarded(const Position& p, int type, int from, Move* out, int room) {
  if (room >= PIECE_MOVES_BOUND) return piece<SIDE, CAPTURES>(p, type, from, out);
  Move scratch[PIECE_MOVES_BOUND];
  int n = piece<SIDE, CAPTURES>(p, type, from, scratch);
  if (n > room) n = room;
  for (int i = 0; i < n; ++i)
    put_move(out + i, scratch[i].from, scratch[i].to, scratch[i].piece, scratch[i].promote);
  return n;
}

}  // namespace piece_moves
