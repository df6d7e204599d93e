#include "mate/check_moves.h"

#include <algorithm>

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

// The enemy king's lines as they stand, for a cheap check test of every candidate move:
// along each ray from the king, the index of its first occupied square (the ray's length
// when there is none), and the mover's piece that stands first on it with one of the
// mover's sliders right behind (moving it off the ray discovers check), or -1.
struct KingLines {
  int king;
  int8_t open[8];
  int8_t discoverer[8];
};

template <int SIDE>
KingLines king_lines(const Position& p) {
  KingLines c;
  c.king = p.king_square[1 - SIDE];
  for (int dir = 0; dir < 8; ++dir) {
    const SquareList& ray = rays[dir][c.king];
    int i = 0;
    while (i < ray.count && p.board[ray.squares[i]] == 0) ++i;
    c.open[dir] = static_cast<int8_t>(i);
    c.discoverer[dir] = -1;
    if (i == ray.count || !piece_moves::is_own<SIDE>(p.board[ray.squares[i]])) continue;
    int j = i + 1;
    while (j < ray.count && p.board[ray.squares[j]] == 0) ++j;
    if (j < ray.count && ray_slider(SIDE, dir)[p.board[ray.squares[j]]]) c.discoverer[dir] = ray.squares[i];
  }
  return c;
}

// The direction from the king to `sq`, -1 off the king's lines.
inline int king_direction(int k, int sq) { return line_relation[BLACK][k][sq] != 0 ? direction_toward(k, sq) : -1; }

// gives_check for a board move whose piece is `type` after the move, from the king's lines;
// `from_dir` and `to_dir` are king_direction of the origin and the destination. A move
// along one of the king's lines (rare) takes the general test, which sees the origin
// emptied.
template <int SIDE>
bool checks_king(Position& p, const KingLines& c, const Move& m, int type, int from_dir, int to_dir) {
  const int k = c.king;
  if (step_attack[SIDE][type][m.to][k]) return true;
  if (from_dir >= 0) {
    if (from_dir == to_dir) return gives_check(SIDE, p, m) != 0;
    if (c.discoverer[from_dir] == m.from) return true;
  }
  if (to_dir < 0) return false;
  const int index = std::max(distance(m.to / 9, k / 9), distance(m.to % 9, k % 9)) - 1;
  return index <= c.open[to_dir] && ray_slider(SIDE, to_dir)[SIDE == BLACK ? type : -type];
}

template <int SIDE>
int board_checks(Position& p, bool in_check, Move* list) {
  const int k = p.king_square[1 - SIDE];
  const KingLines lines = king_lines<SIDE>(p);
  int n = 0;
  Move moves[piece_moves::PIECE_MOVES_BOUND];  // constructed once, not once per piece
  for (int from = 0; from < 81; ++from) {
    const int code = p.board[from];
    if (!piece_moves::is_own<SIDE>(code)) continue;
    const int type = SIDE == BLACK ? code : -code;
    if (!may_check(type, from, k)) continue;
    const int count = piece_moves::piece<SIDE, false>(p, type, from, moves);
    // Unless the piece uncovers a slider, only a destination on one of the king's lines
    // or within a knight's jump of the king can give check.
    const int from_dir = king_direction(k, from);
    const bool discovers = from_dir >= 0 && lines.discoverer[from_dir] == from;
    for (int i = 0; i < count; ++i) {
      const int to = moves[i].to;
      const bool near = distance(to / 9, k / 9) <= 2 && distance(to % 9, k % 9) <= 1;
      const int to_dir = king_direction(k, to);
      if (!discovers && !near && to_dir < 0) continue;
      // The non-promoting form the general generators leave out goes first.
      Move forms[2] = {moves[i], moves[i]};
      int n_forms = 1;
      if (has_unpromoted_form(SIDE, p, moves, i)) {
        forms[0].promote = 0;
        n_forms = 2;
      }
      for (int f = 0; f < n_forms; ++f)
        if (checks_king<SIDE>(p, lines, forms[f], forms[f].promote ? promote_piece[type] : type, from_dir, to_dir) &&
            leaves_king_safe(SIDE, p, forms[f], in_check))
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
