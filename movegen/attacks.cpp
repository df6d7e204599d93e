#include "movegen/attacks.h"

#include "movegen/geometry.h"

namespace {
// First occupied cell of a ray, or -1 when the ray runs empty to the edge.
inline int first_occupied(const Position& p, const SquareList& ray) {
  for (int i = 0; i < ray.count; ++i)
    if (p.board[ray.squares[i]] != 0) return ray.squares[i];
  return -1;
}

// Visits the attackers of `sq` in scan order; `found(square)` returns true to stop.
template <int DEFENDER, class Found>
inline void scan_attackers(const Position& p, int sq, Found found) {
  constexpr int ENEMY = 1 - DEFENDER;
  // 1. Step attackers.
  const SquareList& near = near_squares[DEFENDER][sq];
  const uint8_t(*attack)[81][81] = step_attack[DEFENDER];
  for (int i = 0; i < near.count; ++i) {
    int cell = near.squares[i];
    int code = p.board[cell];
    int type = DEFENDER == BLACK ? -code : code;
    if (type > 0 && attack[type][sq][cell] && found(cell)) return;
  }
  // 2. Sliders, one ray after the other.
  const PiecePredicate& up = DEFENDER == BLACK ? is_forward_slider[ENEMY] : is_rook_slider[ENEMY];
  const PiecePredicate& down = DEFENDER == BLACK ? is_rook_slider[ENEMY] : is_forward_slider[ENEMY];
  const PiecePredicate* predicates[8] = {&up,
                                         &down,
                                         &is_rook_slider[ENEMY],
                                         &is_rook_slider[ENEMY],
                                         &is_bishop_slider[ENEMY],
                                         &is_bishop_slider[ENEMY],
                                         &is_bishop_slider[ENEMY],
                                         &is_bishop_slider[ENEMY]};
  for (int dir = 0; dir < 8; ++dir) {
    int cell = first_occupied(p, rays[dir][sq]);
    if (cell >= 0 && (*predicates[dir])[p.board[cell]] && found(cell)) return;
  }
}
}  // namespace

int find_attacker(int side, const Position& p, int sq) {
  int result = -1;
  auto stop = [&](int cell) {
    result = cell;
    return true;
  };
  if (side == BLACK)
    scan_attackers<BLACK>(p, sq, stop);
  else
    scan_attackers<WHITE>(p, sq, stop);
  return result;
}

int collect_attackers(int side, const Position& p, int sq, int16_t* out) {
  int n = 0;
  auto add = [&](int cell) {
    out[n++] = static_cast<int16_t>(cell);
    return false;
  };
  if (side == BLACK)
    scan_attackers<BLACK>(p, sq, add);
  else
    scan_attackers<WHITE>(p, sq, add);
  return n;
}
