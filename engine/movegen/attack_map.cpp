/*
 * Marks every square one side attacks in a single pass over its pieces. Step targets come from a
 * table and sliding lines from walking rays up to the first piece. Flags are only ever set to 1,
 * so neither the order of the pieces nor a square reached twice changes the result.
 */
#include "movegen/attack_map.h"

#include <cstring>

#include "movegen/board_scan.h"
#include "movegen/geometry.h"

namespace {
// Marks the cells of `ray` up to and including its first occupied cell.
inline void mark_ray(const Position& p, const SquareList& ray, uint8_t* attacked) {
  for (int i = 0; i < ray.count; ++i) {
    const int cell = ray.squares[i];
    attacked[cell] = 1;
    if (p.board[cell] != 0) return;
  }
}

template <int SIDE>
void mark_attacks(const Position& p, uint8_t* attacked) {
  board_scan::for_each_own<SIDE>(p, [&](int sq) {
    const int type = SIDE == BLACK ? p.board[sq] : -p.board[sq];
    // Lance, bishop and rook reach their step cells along their rays as well.
    if (type != KY && type != KA && type != HI) {
      const SquareList& steps = step_targets[SIDE][piece_step_kind[type]][sq];
      for (int i = 0; i < steps.count; ++i) attacked[steps.squares[i]] = 1;
    }
    // RY and UM pass the test above, so they get their steps there and their rays here.
    switch (type) {
      case KY:
        mark_ray(p, rays[SIDE == BLACK ? RAY_UP : RAY_DOWN][sq], attacked);
        break;
      case HI:
      case RY:
        for (int dir = RAY_UP; dir <= RAY_RIGHT; ++dir) mark_ray(p, rays[dir][sq], attacked);
        break;
      case KA:
      case UM:
        for (int dir = RAY_UP_LEFT; dir <= RAY_DOWN_RIGHT; ++dir) mark_ray(p, rays[dir][sq], attacked);
        break;
      default:
        break;
    }
  });
}
}  // namespace

void build_attack_map(int attacker, const Position& p, AttackMap& map) {
  // The marking code never writes a 0, so flags left from an earlier use of `map` would survive
  // without this.
  std::memset(map.attacked, 0, sizeof map.attacked);
  if (attacker == BLACK)
    mark_attacks<BLACK>(p, map.attacked);
  else
    mark_attacks<WHITE>(p, map.attacked);
}
