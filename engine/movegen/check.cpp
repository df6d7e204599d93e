#include "movegen/check.h"

#include "movegen/attacks.h"
#include "movegen/geometry.h"

namespace {
// Scans the rays from the king square k that belong to line kind r.
bool line_checks(const Position& p, int side, int r, int k) {
  // True when a slider of `side` attacks k along ray `dir`.
  auto hits = [&](int dir) { return slider_on(p, rays[dir][k], ray_slider(side, dir)) >= 0; };
  // Seen from k, side's lances stand along `lance_ray`; its rooks also along `other_ray`.
  const int lance_ray = side == BLACK ? RAY_DOWN : RAY_UP;
  const int other_ray = side == BLACK ? RAY_UP : RAY_DOWN;
  switch (r) {
    case 1:
      return hits(lance_ray);
    case 2:
      return hits(other_ray) || hits(RAY_LEFT) || hits(RAY_RIGHT);
    case 4:
      return hits(RAY_UP_LEFT) || hits(RAY_UP_RIGHT) || hits(RAY_DOWN_LEFT) ||
             hits(RAY_DOWN_RIGHT);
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
