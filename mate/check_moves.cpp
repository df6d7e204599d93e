#include "mate/check_moves.h"

#include "mate/evasion_moves.h"
#include "movegen/attacks.h"
#include "movegen/check.h"
#include "movegen/geometry.h"
#include "movegen/legal.h"
#include "movegen/move_record.h"
#include "movegen/piece_moves.h"
#include "position/make_move.h"

namespace {
inline int distance(int a, int b) { return a > b ? a - b : b - a; }

// Whether a piece of `type` on `from` can give check at all with king `k`: sliders always;
// a stepping piece when it stands near the king (a knight jump plus a knight's reach is at
// most four ranks and two files) or on one of the king's lines (a discovered check).
inline bool may_check(int type, int from, int k) {
  if (type == KY || type == KA || type == HI || type == UM || type == RY) return true;
  if (distance(from / 9, k / 9) <= 4 && distance(from % 9, k % 9) <= 2) return true;
  return line_relation[BLACK][from][k] != 0;
}

template <int SIDE>
int board_checks(Position& p, bool in_check, Move* list) {
  const int k = p.king_square[1 - SIDE];
  int n = 0;
  Move moves[piece_moves::PIECE_MOVES_BOUND];  // constructed once, not once per piece
  for (int from = 0; from < 81; ++from) {
    const int code = p.board[from];
    if (!piece_moves::is_own<SIDE>(code)) continue;
    const int type = SIDE == BLACK ? code : -code;
    if (!may_check(type, from, k)) continue;
    const int count = piece_moves::piece<SIDE, false>(p, type, from, moves);
    for (int i = 0; i < count; ++i) {
      // The non-promoting form the general generators leave out goes first.
      Move forms[2] = {moves[i], moves[i]};
      int n_forms = 1;
      if (has_unpromoted_form(SIDE, p, moves, i)) {
        forms[0].promote = 0;
        n_forms = 2;
      }
      for (int f = 0; f < n_forms; ++f)
        if (gives_check(SIDE, p, forms[f]) && leaves_king_safe(SIDE, p, forms[f], in_check))
          list[n++] = forms[f];
    }
  }
  return n;
}

// Empty squares from which a piece of `side` dropped there attacks `k`, for hand type `type`.
int drop_squares(int side, const Position& p, int type, int k, int8_t* out) {
  int n = 0;
  auto take_ray = [&](int dir) {
    const SquareList& ray = rays[dir][k];
    for (int i = 0; i < ray.count && p.board[ray.squares[i]] == 0; ++i) out[n++] = ray.squares[i];
  };
  switch (type) {
    case KY:
      take_ray(side == BLACK ? RAY_DOWN : RAY_UP);
      break;
    case KA:
      for (int dir = RAY_UP_LEFT; dir <= RAY_DOWN_RIGHT; ++dir) take_ray(dir);
      break;
    case HI:
      for (int dir = RAY_UP; dir <= RAY_RIGHT; ++dir) take_ray(dir);
      break;
    default: {
      // The step patterns are symmetric left to right, so a piece of side on s reaches k
      // exactly when s is in the other side's pattern from k.
      const SquareList& cells = step_targets[1 - side][piece_step_kind[type]][k];
      for (int i = 0; i < cells.count; ++i)
        if (p.board[cells.squares[i]] == 0) out[n++] = cells.squares[i];
    }
  }
  return n;
}

int drop_checks(int side, Position& p, bool in_check, Move* list) {
  const int k = p.king_square[1 - side];
  const int8_t* hand = p.hands + side * 7;
  int n = 0;
  for (int type = FU; type <= HI; ++type) {
    if (hand[type - 1] <= 0) continue;
    int8_t squares[32];
    const int count = drop_squares(side, p, type, k, squares);
    for (int i = 0; i < count; ++i) {
      const int sq = squares[i];
      // Ranks where the piece could never move again.
      const int rel_row = side == BLACK ? sq / 9 : 8 - sq / 9;
      if ((type == FU || type == KY) && rel_row == 0) continue;
      if (type == KE && rel_row <= 1) continue;
      if (type == FU) {
        const int pawn = side == BLACK ? FU : -FU;
        bool doubled = false;
        for (int s = sq % 9; s < 81 && !doubled; s += 9) doubled = p.board[s] == pawn;
        if (doubled) continue;
      }
      Move m;
      put_move(&m, -type, sq, 0, 0);
      if (in_check && !leaves_king_safe(side, p, m, true)) continue;
      if (type == FU) {
        Position child = p;
        make_move(side, child, m);
        if (!has_legal_evasion(1 - side, child)) continue;  // pawn-drop mate
      }
      list[n++] = m;
    }
  }
  return n;
}
}  // namespace

int generate_checks(int side, Position& p, Move* list) {
  const bool in_check = find_attacker(side, p, p.king_square[side]) != -1;
  int n = side == BLACK ? board_checks<BLACK>(p, in_check, list) : board_checks<WHITE>(p, in_check, list);
  return n + drop_checks(side, p, in_check, list + n);
}
