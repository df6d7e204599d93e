#include "movegen/check.h"

#include "movegen/geometry.h"

namespace {
// True when the first occupied cell of the ray is a piece of `side` matching `slider`.
inline bool ray_hits(const Position& p, const SquareList& ray, int side,
                     const PiecePredicate& slider) {
  for (int i = 0; i < ray.count; ++i) {
    int code = p.board[ray.squares[i]];
    if (code == 0) continue;
    bool own = side == BLACK ? code > 0 : code < 0;
    return own && slider[code];
  }
  return false;
}

// Scans the rays from the king square k that belong to line kind r.
bool line_checks(const Position& p, int side, int r, int k) {
  switch (r) {
    case 1:
      return ray_hits(p, side == BLACK ? ray_down[k] : ray_up[k], side, is_forward_slider[side]);
    case 2:
      return ray_hits(p, side == BLACK ? ray_up[k] : ray_down[k], side, is_rook_slider[side]) ||
             ray_hits(p, ray_left[k], side, is_rook_slider[side]) ||
             ray_hits(p, ray_right[k], side, is_rook_slider[side]);
    case 4:
      return ray_hits(p, ray_up_left[k], side, is_bishop_slider[side]) ||
             ray_hits(p, ray_up_right[k], side, is_bishop_slider[side]) ||
             ray_hits(p, ray_down_left[k], side, is_bishop_slider[side]) ||
             ray_hits(p, ray_down_right[k], side, is_bishop_slider[side]);
    default:
      return false;
  }
}
}  // namespace

int gives_check(int side, Position& p, const Move& m) {
  const int k = p.king_square[1 - side];
  const int to = m.to;
  const bool drop = m.from < 0;
  int type = drop ? -m.from : (p.board[m.from] < 0 ? -p.board[m.from] : p.board[m.from]);
  if (!drop && m.promote) type = promote_piece[type];

  // 1. Direct step check.
  if (step_attack[side][type][to][k]) return 1;

  // 2. Put the move on the board for the line tests.
  const int8_t saved_to = p.board[to];
  const int8_t saved_from = drop ? 0 : p.board[m.from];
  p.board[to] = static_cast<int8_t>(side == BLACK ? type : -type);
  if (!drop) p.board[m.from] = 0;

  // 3. Discovered check through the origin; 4. sliding check from the destination.
  bool check = !drop && line_checks(p, side, line_relation[side][m.from][k], k);
  if (!check) check = line_checks(p, side, line_relation[side][to][k], k);

  // 5. Restore.
  p.board[to] = saved_to;
  if (!drop) p.board[m.from] = saved_from;
  return check ? 1 : 0;
}
