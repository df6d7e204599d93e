#include "movegen/exchange.h"

#include <bit>
#include <cstdlib>

#include "movegen/attack_map.h"
#include "movegen/geometry.h"

namespace {
constexpr int MAX_RECAPTURES = 10;

inline int value_of(int code) { return std::abs(exchange_value[code]); }
inline int gain_of(int code) { return std::abs(promotion_gain[code]); }

// Direction from a square to a neighbour, by the difference of their numbers + 10.
constexpr int8_t NEIGHBOUR_DIRECTION[21] = {
    RAY_UP_LEFT, RAY_UP, RAY_UP_RIGHT, -1, -1, -1, -1, -1, -1, RAY_LEFT, -1,
    RAY_RIGHT,   -1,     -1,           -1, -1, -1, -1, RAY_DOWN_LEFT, RAY_DOWN, RAY_DOWN_RIGHT};

// Cells of the 3x3 block around a square that are on the board (the square included).
struct BlockCounts {
  int8_t at[81];
  constexpr BlockCounts() : at() {
    for (int sq = 0; sq < 81; ++sq) {
      const int row = sq / 9, column = sq % 9;
      at[sq] = static_cast<int8_t>((3 - (row == 0) - (row == 8)) * (3 - (column == 0) - (column == 8)));
    }
  }
};
constexpr BlockCounts block_counts;

constexpr int KNIGHT_ORDER = 21;  // after the neighbours' 0..20
constexpr int RAY_ORDER = 23;     // after the two knight cells

// The piece on `cell`, the first occupied square of ray `dir`, if it attacks along it.
inline void add_ray_attacker(const int8_t* board, int cell, int dir, ExchangeAttackers* by_side) {
  if (cell < 0) return;
  const int code = board[cell];
  const int owner = code > 0 ? BLACK : WHITE;
  if (ray_slider(owner, dir)[code]) by_side[owner].add(value_of(code) * 64 + RAY_ORDER + dir, cell, dir);
}

template <int DIR>
inline void add_ray_attacker(const int8_t* board, int to, const SquareSet& occupied, ExchangeAttackers* by_side) {
  add_ray_attacker(board, first_on_ray(DIR, to, occupied), DIR, by_side);
}

// Both sides' step attackers of `to`: the occupied neighbours, then the knight cells.
inline void add_step_attackers(const int8_t* board, int to, const SquareSet& occupied,
                               ExchangeAttackers* by_side) {
  const SquareSet near = neighbour_sets[to] & occupied;
  auto visit = [&](int cell) {
    const int code = board[cell];
    const int owner = code > 0 ? BLACK : WHITE;
    const int type = code > 0 ? code : -code;
    if (step_attack[1 - owner][type][to][cell])
      by_side[owner].add(value_of(code) * 64 + cell - to + 10, cell, NEIGHBOUR_DIRECTION[cell - to + 10]);
  };
  for (uint64_t bits = near.lo; bits != 0; bits &= bits - 1) visit(std::countr_zero(bits));
  for (uint64_t bits = near.hi; bits != 0; bits &= bits - 1) visit(64 + std::countr_zero(bits));
  // Knight cells: WHITE's knights above the square, BLACK's below.
  const int block = block_counts.at[to];
  for (int owner = BLACK; owner <= WHITE; ++owner) {
    const SquareList& cells = near_squares[1 - owner][to];
    const uint16_t* types = near_attack_types[1 - owner][to];
    for (int i = block; i < cells.count; ++i) {
      const int cell = cells.squares[i];
      const int code = board[cell];
      const int type = owner == BLACK ? code : -code;
      if (type > 0 && ((types[i] >> type) & 1))
        by_side[owner].add(value_of(code) * 64 + KNIGHT_ORDER + i - block, cell, -1);
    }
  }
}

// Both sides' attackers of `to` on the board as it stands.
void collect_attackers(const int8_t* board, int to, const SquareSet& occupied,
                       ExchangeAttackers* by_side) {
  by_side[BLACK].count = 0;
  by_side[WHITE].count = 0;
  add_step_attackers(board, to, occupied, by_side);
  add_ray_attacker<RAY_UP>(board, to, occupied, by_side);
  add_ray_attacker<RAY_DOWN>(board, to, occupied, by_side);
  add_ray_attacker<RAY_LEFT>(board, to, occupied, by_side);
  add_ray_attacker<RAY_RIGHT>(board, to, occupied, by_side);
  add_ray_attacker<RAY_UP_LEFT>(board, to, occupied, by_side);
  add_ray_attacker<RAY_UP_RIGHT>(board, to, occupied, by_side);
  add_ray_attacker<RAY_DOWN_LEFT>(board, to, occupied, by_side);
  add_ray_attacker<RAY_DOWN_RIGHT>(board, to, occupied, by_side);
}

// Plays m and the recaptures on m.to given both sides' attackers of m.to before m
// (`by_side`, consumed) and the occupied squares before m. The board is only read:
// a square that is left counts as empty through `occupied`, and the exchange square
// itself is never read.
int play_exchange(int side, const int8_t* board, const Move& m, SquareSet occupied,
                  ExchangeAttackers* by_side) {
  const int to = m.to;
  // 1. The move: what it takes and what it puts at risk.
  int gain = 0;
  int at_risk = 0;
  if (m.from < 0) {
    at_risk = value_of(side == BLACK ? -m.from : m.from);
  } else {
    const int code = board[m.from];
    if (board[to] != 0) gain = value_of(board[to]);
    at_risk = value_of(code);
    if (m.promote) {
      gain += gain_of(code);
      at_risk += gain_of(code);
    }
    // 2. The mover leaves its square: off the lists, and a piece behind it on the
    // line through the exchange square may now reach it.
    by_side[side].remove_square(m.from);
    const int dir = direction_toward(to, m.from);
    const bool in_front = dir >= 0 && first_on_ray(dir, to, occupied) == m.from;
    occupied.remove(m.from);
    if (in_front) add_ray_attacker(board, first_on_ray(dir, to, occupied), dir, by_side);
  }

  // 3. Alternate recaptures with the cheapest attacker.
  int sign = 1;
  int defender = side;
  for (int steps = 0; steps < MAX_RECAPTURES; ++steps) {
    ExchangeAttackers& attackers = by_side[1 - defender];
    if (attackers.count == 0) break;
    gain = at_risk - gain;
    const int pick = attackers.cheapest();
    const int chosen = attackers.square[pick];
    const int dir = attackers.ray[pick];
    const int code = board[chosen];
    at_risk = value_of(code);
    const bool zone = code > 0 ? (chosen < 27 || to < 27) : (chosen > 53 || to > 53);
    if (zone) {
      at_risk += gain_of(code);
      gain += gain_of(code);
    }
    attackers.remove_square(chosen);
    occupied.remove(chosen);
    if (dir >= 0) add_ray_attacker(board, first_on_ray(dir, to, occupied), dir, by_side);
    sign = -sign;
    defender = 1 - defender;
  }
  // 4. For the mover.
  return sign * gain;
}

// The balance of m when the opponent attacks m.to neither now nor through m.from
// (their attack map `enemy`), in *value; false when it has to be played out.
bool unattacked_exchange(int side, const Position& p, const Move& m, const AttackMap& enemy,
                         int* value) {
  const int to = m.to;
  if (enemy.attacked[to]) return false;
  if (m.from < 0) {
    *value = 0;
    return true;
  }
  const int from = m.from;
  if (line_relation[side][to][from] != 0) {
    const int dir = direction_toward(to, from);
    const SquareList& ray = rays[dir][to];
    for (int i = 0; i < ray.count; ++i) {
      const int cell = ray.squares[i];
      const int code = p.board[cell];
      if (cell == from || code == 0) continue;
      if (ray_slider(1 - side, dir)[code] != 0) return false;
      break;
    }
  }
  // The first recapture finds no attacker: the balance is what the move itself takes.
  int gain = p.board[to] != 0 ? value_of(p.board[to]) : 0;
  if (m.promote) gain += gain_of(p.board[from]);
  *value = gain;
  return true;
}
}  // namespace

int static_exchange(int side, Position& p, const Move& m) {
  const SquareSet occupied = occupied_squares(p.board);
  ExchangeAttackers by_side[2];
  collect_attackers(p.board, m.to, occupied, by_side);
  return play_exchange(side, p.board, m, occupied, by_side);
}

int static_exchange(int side, Position& p, const Move& m, const AttackMap& enemy) {
  int value;
  if (unattacked_exchange(side, p, m, enemy, &value)) return value;
  return static_exchange(side, p, m);
}

ExchangeSquares::ExchangeSquares(const Position& p) : p_(p), occupied_(occupied_squares(p.board)) {}

int ExchangeSquares::value(int side, const Move& m) {
  const int to = m.to;
  if (!known_.has(to)) {
    collect_attackers(p_.board, to, occupied_, attackers_[to]);
    known_.add(to);
  }
  // Whole records: a fixed-size copy costs less than one sized to the lists.
  ExchangeAttackers by_side[2] = {attackers_[to][BLACK], attackers_[to][WHITE]};
  return play_exchange(side, p_.board, m, occupied_, by_side);
}

int ExchangeSquares::value(int side, const Move& m, const AttackMap& enemy) {
  int v;
  if (unattacked_exchange(side, p_, m, enemy, &v)) return v;
  return value(side, m);
}
