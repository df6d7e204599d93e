#include "movegen/attacks.h"

#include "movegen/geometry.h"

namespace {
// The square of the first occupied cell of the ray when it holds a piece that `slider`
// accepts, else -1.
inline int slider_on(const Position& p, const SquareList& ray, const PiecePredicate& slider) {
  for (int i = 0; i < ray.count; ++i) {
    const int cell = ray.squares[i];
    const int code = p.board[cell];
    if (code != 0) return slider[code] ? cell : -1;
  }
  return -1;
}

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
  // 2. Sliders, one ray after the other: up and down depend on the side (a lance only
  //    attacks along its forward direction).
  const PiecePredicate& up = DEFENDER == BLACK ? is_forward_slider[ENEMY] : is_rook_slider[ENEMY];
  const PiecePredicate& down = DEFENDER == BLACK ? is_rook_slider[ENEMY] : is_forward_slider[ENEMY];
  const PiecePredicate& rook = is_rook_slider[ENEMY];
  const PiecePredicate& bishop = is_bishop_slider[ENEMY];
  int cell;
  if ((cell = slider_on(p, ray_up[sq], up)) >= 0 && found(cell)) return;
  if ((cell = slider_on(p, ray_down[sq], down)) >= 0 && found(cell)) return;
  if ((cell = slider_on(p, ray_left[sq], rook)) >= 0 && found(cell)) return;
  if ((cell = slider_on(p, ray_right[sq], rook)) >= 0 && found(cell)) return;
  if ((cell = slider_on(p, ray_up_left[sq], bishop)) >= 0 && found(cell)) return;
  if ((cell = slider_on(p, ray_up_right[sq], bishop)) >= 0 && found(cell)) return;
  if ((cell = slider_on(p, ray_down_left[sq], bishop)) >= 0 && found(cell)) return;
  if ((cell = slider_on(p, ray_down_right[sq], bishop)) >= 0) found(cell);
}
// The predicate of ray `dir` for the attackers of DEFENDER, as in the scan above.
template <int DEFENDER>
inline const PiecePredicate& ray_predicate(int dir) {
  constexpr int ENEMY = 1 - DEFENDER;
  switch (dir) {
    case RAY_UP:
      return DEFENDER == BLACK ? is_forward_slider[ENEMY] : is_rook_slider[ENEMY];
    case RAY_DOWN:
      return DEFENDER == BLACK ? is_rook_slider[ENEMY] : is_forward_slider[ENEMY];
    case RAY_LEFT:
    case RAY_RIGHT:
      return is_rook_slider[ENEMY];
    default:
      return is_bishop_slider[ENEMY];
  }
}
}  // namespace

int ray_attacker(int side, const Position& p, int sq, int dir) {
  const PiecePredicate& slider =
      side == BLACK ? ray_predicate<BLACK>(dir) : ray_predicate<WHITE>(dir);
  return slider_on(p, rays[dir][sq], slider);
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
