#include "movegen/exchange.h"

#include <bit>
#include <cstdlib>

#include "movegen/attack_map.h"
#include "movegen/geometry.h"

namespace {
constexpr int MAX_RECAPTURES = 10;

inline int value_of(int code) { return std::abs(exchange_value[code]); }
inline int gain_of(int code) { return std::abs(promotion_gain[code]); }

// The first occupied square of ray `dir` from `sq`, or -1.
inline int first_on_ray(int dir, int sq, const SquareSet& occupied) {
  const SquareSet on_ray = ray_sets[dir][sq] & occupied;
  if (on_ray.empty()) return -1;
  const bool grows = dir == RAY_DOWN || dir == RAY_RIGHT || dir == RAY_DOWN_LEFT || dir == RAY_DOWN_RIGHT;
  return grows ? on_ray.lowest() : on_ray.highest();
}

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

// One side's attackers of the exchange square, each as it would stand in that side's
// collect_attackers list: rank = exchange value x 64 + position in the scan order
// (neighbours by ascending square, then the knight cells, then the rays in order), so
// the smallest rank is the attacker the exchange takes (cheapest, the first listed
// among equals). A slider next to the square is listed twice, as the scan lists it.
struct Attackers {
  int count = 0;
  int32_t rank[24];
  int8_t square[24];
  int8_t ray[24];  // direction of the square from the exchange square, -1 for a knight cell

  void add(int32_t r, int sq, int dir) {
    rank[count] = r;
    square[count] = static_cast<int8_t>(sq);
    ray[count] = static_cast<int8_t>(dir);
    ++count;
  }
  // Index of the smallest rank. Pre: count > 0.
  int cheapest() const {
    int best = 0;
    for (int i = 1; i < count; ++i)
      if (rank[i] < rank[best]) best = i;
    return best;
  }
  void remove_square(int sq) {
    for (int i = count - 1; i >= 0; --i)
      if (square[i] == sq) {
        --count;
        rank[i] = rank[count];
        square[i] = square[count];
        ray[i] = ray[count];
      }
  }
};
constexpr int KNIGHT_ORDER = 21;  // after the neighbours' 0..20
constexpr int RAY_ORDER = 23;     // after the two knight cells

// The piece on `cell`, the first occupied square of ray `dir`, if it attacks along it.
inline void add_ray_attacker(const int8_t* board, int cell, int dir, Attackers* by_side) {
  if (cell < 0) return;
  const int code = board[cell];
  const int owner = code > 0 ? BLACK : WHITE;
  if (ray_slider(owner, dir)[code]) by_side[owner].add(value_of(code) * 64 + RAY_ORDER + dir, cell, dir);
}

template <int DIR>
inline void add_ray_attacker(const int8_t* board, int to, const SquareSet& occupied, Attackers* by_side) {
  add_ray_attacker(board, first_on_ray(DIR, to, occupied), DIR, by_side);
}

// Both sides' step attackers of `to`: the occupied neighbours, then the knight cells.
inline void add_step_attackers(const int8_t* board, int to, const SquareSet& occupied,
                               Attackers* by_side) {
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
}  // namespace

int static_exchange(int side, Position& p, const Move& m) {
  int8_t* board = p.board;
  const int to = m.to;
  // 1. Only board cells change: the destination, the origin and each capturer's square.
  const int8_t original_to = board[to];
  const int8_t original_from = m.from >= 0 ? board[m.from] : 0;

  // 2. Play the move on the board only.
  int gain = 0;
  int at_risk = 0;
  if (m.from < 0) {
    int code = side == BLACK ? -m.from : m.from;
    board[to] = static_cast<int8_t>(code);
    at_risk = value_of(code);
  } else {
    int code = board[m.from];
    if (board[to] != 0) gain = value_of(board[to]);
    at_risk = value_of(code);
    if (m.promote) {
      gain += gain_of(code);
      at_risk += gain_of(code);
    }
    board[to] = static_cast<int8_t>(code);
    board[m.from] = 0;
  }

  // Both sides' attackers, found once: the board changes only by capturers leaving their
  // squares, and a capturer that leaves a ray uncovers the next piece along it.
  SquareSet occupied = occupied_squares(board);
  Attackers by_side[2];
  add_step_attackers(board, to, occupied, by_side);
  add_ray_attacker<RAY_UP>(board, to, occupied, by_side);
  add_ray_attacker<RAY_DOWN>(board, to, occupied, by_side);
  add_ray_attacker<RAY_LEFT>(board, to, occupied, by_side);
  add_ray_attacker<RAY_RIGHT>(board, to, occupied, by_side);
  add_ray_attacker<RAY_UP_LEFT>(board, to, occupied, by_side);
  add_ray_attacker<RAY_UP_RIGHT>(board, to, occupied, by_side);
  add_ray_attacker<RAY_DOWN_LEFT>(board, to, occupied, by_side);
  add_ray_attacker<RAY_DOWN_RIGHT>(board, to, occupied, by_side);

  // 3. The mover's piece stands on the square.
  int sign = 1;
  int defender = side;
  int steps = 0;
  int8_t taken_square[MAX_RECAPTURES];
  int8_t taken_code[MAX_RECAPTURES];
  // 4. Alternate recaptures with the cheapest attacker.
  while (steps < MAX_RECAPTURES) {
    Attackers& attackers = by_side[1 - defender];
    if (attackers.count == 0) break;
    gain = at_risk - gain;
    const int pick = attackers.cheapest();
    const int chosen = attackers.square[pick];
    const int dir = attackers.ray[pick];
    const int code = board[chosen];
    at_risk = value_of(code);
    bool zone = code > 0 ? (chosen < 27 || to < 27) : (chosen > 53 || to > 53);
    if (zone) {
      at_risk += gain_of(code);
      gain += gain_of(code);
    }
    board[to] = static_cast<int8_t>(code);
    board[chosen] = 0;
    taken_square[steps] = static_cast<int8_t>(chosen);
    taken_code[steps] = static_cast<int8_t>(code);
    attackers.remove_square(chosen);
    occupied.remove(chosen);
    if (dir >= 0) add_ray_attacker(board, first_on_ray(dir, to, occupied), dir, by_side);
    sign = -sign;
    ++steps;
    defender = 1 - defender;
  }

  // 5. Restore and report for the mover.
  for (int i = 0; i < steps; ++i) board[taken_square[i]] = taken_code[i];
  board[to] = original_to;
  if (m.from >= 0) board[m.from] = original_from;
  return sign * gain;
}

int static_exchange(int side, Position& p, const Move& m, const AttackMap& enemy) {
  const int to = m.to;
  if (!enemy.attacked[to]) {
    // No enemy attacker on the board before the move; one can appear only behind the
    // square the move leaves, on the line from the destination through it.
    if (m.from < 0) return 0;
    const int from = m.from;
    bool uncovered = false;
    if (line_relation[side][to][from] != 0) {
      const int dir = direction_toward(to, from);
      const SquareList& ray = rays[dir][to];
      for (int i = 0; i < ray.count; ++i) {
        const int cell = ray.squares[i];
        const int code = p.board[cell];
        if (cell == from || code == 0) continue;
        uncovered = ray_slider(1 - side, dir)[code] != 0;
        break;
      }
    }
    if (!uncovered) {
      // The first recapture finds no attacker: the balance is what the move itself takes.
      int gain = p.board[to] != 0 ? value_of(p.board[to]) : 0;
      if (m.promote) gain += gain_of(p.board[from]);
      return gain;
    }
  }
  return static_exchange(side, p, m);
}
