#include "movegen/attacks.h"

#include "movegen/geometry.h"

namespace {
// Visits the attackers of `sq` in scan order; `found(square)` returns true to stop.
template <int DEFENDER, class Found>
inline void scan_attackers(const Position& p, int sq, Found found) {
  constexpr int ENEMY = 1 - DEFENDER;
  // 1. Step attackers: an enemy piece whose type bit is set for its cell.
  const SquareList& near = near_squares[DEFENDER][sq];
  const uint16_t* types = near_attack_types[DEFENDER][sq];
  for (int i = 0; i < near.count; ++i) {
    const int cell = near.squares[i];
    const int code = p.board[cell];
    const int type = DEFENDER == BLACK ? -code : code;
    if (type > 0 && ((types[i] >> type) & 1) && found(cell)) return;
  }
  // 2. Sliders, one ray after the other in RayDirection order.
  for (int dir = 0; dir < 8; ++dir) {
    const int cell = slider_on(p, rays[dir][sq], ray_slider(ENEMY, dir));
    if (cell >= 0 && found(cell)) return;
  }
}
}  // namespace

int ray_attacker(int side, const Position& p, int sq, int dir) {
  return slider_on(p, rays[dir][sq], ray_slider(1 - side, dir));
}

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
