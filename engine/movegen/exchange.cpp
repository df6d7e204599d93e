#include "movegen/exchange.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>

#include "movegen/attack_map.h"
#include "movegen/geometry.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

LinePieces line_pieces_of(const int8_t* board) {
  LinePieces lines;
#if defined(__SSE2__)
  // |code| as the smaller of code and -code read unsigned.
  const __m128i zero = _mm_setzero_si128();
  auto masks = [&](int at, uint64_t* rook, uint64_t* bishop) {
    const __m128i cells = _mm_loadu_si128(reinterpret_cast<const __m128i*>(board + at));
    const __m128i type = _mm_min_epu8(cells, _mm_sub_epi8(zero, cells));
    auto is = [&](int t) { return _mm_cmpeq_epi8(type, _mm_set1_epi8(static_cast<char>(t))); };
    *rook = static_cast<uint16_t>(_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(is(HI), is(RY)), is(KY))));
    *bishop = static_cast<uint16_t>(_mm_movemask_epi8(_mm_or_si128(is(KA), is(UM))));
  };
  for (int at = 0; at < 64; at += 16) {
    uint64_t rook, bishop;
    masks(at, &rook, &bishop);
    lines.rook.lo |= rook << at;
    lines.bishop.lo |= bishop << at;
  }
  // Cells 64..79, then 80 alone (no read past the board).
  uint64_t rook, bishop;
  masks(64, &rook, &bishop);
  lines.rook.hi = rook;
  lines.bishop.hi = bishop;
  const int last = board[80] < 0 ? -board[80] : board[80];
  if (last == HI || last == RY || last == KY) lines.rook.hi |= uint64_t{1} << 16;
  if (last == KA || last == UM) lines.bishop.hi |= uint64_t{1} << 16;
#else
  for (int sq = 0; sq < 81; ++sq) {
    const int type = board[sq] < 0 ? -board[sq] : board[sq];
    if (type == HI || type == RY || type == KY) lines.rook.add(sq);
    if (type == KA || type == UM) lines.bishop.add(sq);
  }
#endif
  return lines;
}

namespace {
constexpr int MAX_RECAPTURES = 10;

inline int value_of(int code) { return std::abs(exchange_value[code]); }
inline int gain_of(int code) { return std::abs(promotion_gain[code]); }

constexpr int KNIGHT_ORDER = 21;  // after the neighbours' 0..20
constexpr int RAY_ORDER = 23;     // after the two knight cells

// Direction from a square to a neighbour, by the difference of their numbers + 10.
constexpr int8_t NEIGHBOUR_DIRECTION[21] = {
    RAY_UP_LEFT, RAY_UP, RAY_UP_RIGHT, -1, -1, -1, -1, -1, -1, RAY_LEFT, -1,
    RAY_RIGHT,   -1,     -1,           -1, -1, -1, -1, RAY_DOWN_LEFT, RAY_DOWN, RAY_DOWN_RIGHT};

// The line pieces on a ray, by direction: RAY_UP..RAY_RIGHT are rook lines.
inline const SquareSet& line_pieces(const LinePieces& lines, int dir) {
  return dir <= RAY_RIGHT ? lines.rook : lines.bishop;
}

// The piece on `cell`, the first occupied square of ray `dir`, if it attacks along it.
template <class Lists>
inline void add_ray_attacker(const int8_t* board, int cell, int dir, Lists* by_side) {
  if (cell < 0) return;
  const int code = board[cell];
  const int owner = code > 0 ? BLACK : WHITE;
  if (ray_slider(owner, dir)[code]) by_side[owner].add(value_of(code) * 64 + RAY_ORDER + dir, cell, dir);
}

// The ray attacker along `dir`; a ray with no line piece on it has none. A slider next
// to the square is already listed as a step attacker, which ranks below its ray entry
// and leaves the list with it, so it is not listed again.
template <int DIR>
inline void add_ray_attacker(const int8_t* board, int to, const SquareSet& occupied,
                             const LinePieces& lines, ExchangeAttackers* by_side) {
  if ((ray_sets[DIR][to] & line_pieces(lines, DIR)).empty()) return;
  const int cell = first_on_ray(DIR, to, occupied);
  if (cell == rays[DIR][to].squares[0]) return;
  add_ray_attacker(board, cell, DIR, by_side);
}

// Both sides' step attackers of `to`: the occupied neighbours, then the knight cells.
inline void add_step_attackers(const int8_t* board, int to, const SquareSet& occupied,
                               ExchangeAttackers* by_side) {
  const SquareSet near = neighbour_sets[to] & occupied;
  auto visit = [&](int cell) {
    const int code = board[cell];
    const int offset = cell - to + 10;
    if ((neighbour_reach[code + 16] >> offset) & 1)
      by_side[code > 0 ? BLACK : WHITE].add(value_of(code) * 64 + offset, cell, NEIGHBOUR_DIRECTION[offset]);
  };
  for (uint64_t bits = near.lo; bits != 0; bits &= bits - 1) visit(std::countr_zero(bits));
  for (uint64_t bits = near.hi; bits != 0; bits &= bits - 1) visit(64 + std::countr_zero(bits));
  // Knight cells: WHITE's knights above the square, BLACK's below.
  for (int owner = BLACK; owner <= WHITE; ++owner) {
    const int knight = owner == BLACK ? KE : -KE;
    for (int k = 0; k < 2; ++k) {
      const int cell = knight_cells[owner][to][k];
      if (cell >= 0 && board[cell] == knight)
        by_side[owner].add(value_of(knight) * 64 + KNIGHT_ORDER + k, cell, -1);
    }
  }
}

// Both sides' attackers of `to` on the board as it stands.
void collect_attackers(const int8_t* board, int to, const SquareSet& occupied, const LinePieces& lines,
                       ExchangeAttackers* by_side) {
  by_side[BLACK].count = 0;
  by_side[WHITE].count = 0;
  add_step_attackers(board, to, occupied, by_side);
  add_ray_attacker<RAY_UP>(board, to, occupied, lines, by_side);
  add_ray_attacker<RAY_DOWN>(board, to, occupied, lines, by_side);
  add_ray_attacker<RAY_LEFT>(board, to, occupied, lines, by_side);
  add_ray_attacker<RAY_RIGHT>(board, to, occupied, lines, by_side);
  add_ray_attacker<RAY_UP_LEFT>(board, to, occupied, lines, by_side);
  add_ray_attacker<RAY_UP_RIGHT>(board, to, occupied, lines, by_side);
  add_ray_attacker<RAY_DOWN_LEFT>(board, to, occupied, lines, by_side);
  add_ray_attacker<RAY_DOWN_RIGHT>(board, to, occupied, lines, by_side);
}

// What a move takes and what it puts at risk on m.to, its promotion counted in both.
struct Stake {
  int gain;
  int at_risk;
};
inline Stake stake_of(int side, const int8_t* board, const Move& m) {
  if (m.from < 0) return {0, value_of(side == BLACK ? -m.from : m.from)};
  const int code = board[m.from];
  Stake s{board[m.to] != 0 ? value_of(board[m.to]) : 0, value_of(code)};
  if (m.promote) {
    s.gain += gain_of(code);
    s.at_risk += gain_of(code);
  }
  return s;
}

// One side's attackers during a play-out. The shared list's entries are only read: the
// play-out's own additions go past its count (there is room: at most one entry per
// direction and two knight cells are listed, and each addition follows a removal) and
// its removals are bits.
struct LiveAttackers {
  ExchangeAttackers* list;
  int count;
  uint32_t gone = 0;

  explicit LiveAttackers(ExchangeAttackers* l) : list(l), count(l->count) {}
  void add(int32_t r, int sq, int dir) {
    list->rank[count] = r;
    list->square[count] = static_cast<int8_t>(sq);
    list->ray[count] = static_cast<int8_t>(dir);
    ++count;
  }
  // Index of the smallest rank still present, -1 when none is.
  int cheapest() const {
    int best = -1;
    for (int i = 0; i < count; ++i)
      if (((gone >> i) & 1) == 0 && (best < 0 || list->rank[i] < list->rank[best])) best = i;
    return best;
  }
  void remove_square(int sq) {
    for (int i = 0; i < count; ++i)
      if (((gone >> i) & 1) == 0 && list->square[i] == sq) {
        gone |= uint32_t{1} << i;
        return;
      }
  }
};

// The recaptures on `to` after a move of `side` that took nothing and risked nothing,
// given both sides' attackers after the move (`by_side`, consumed) and the occupied
// squares after it. Every balance is linear in the move's stake with the same later
// captures, so a move with stake s comes to (result - s.at_risk + s.gain) when the
// opponent recaptures (*recaptured) and to s.gain when it does not. The board is only
// read: a square that is left counts as empty through `occupied`, and `to` itself is
// never read.
int play_recaptures(int side, const int8_t* board, int to, SquareSet occupied, const LinePieces& lines,
                    LiveAttackers* by_side, bool* recaptured) {
  int gain = 0;
  int at_risk = 0;
  int sign = 1;
  int defender = side;
  *recaptured = false;
  for (int steps = 0; steps < MAX_RECAPTURES; ++steps) {
    LiveAttackers& attackers = by_side[1 - defender];
    const int pick = attackers.cheapest();
    if (pick < 0) break;
    *recaptured = true;
    gain = at_risk - gain;
    const int chosen = attackers.list->square[pick];
    const int dir = attackers.list->ray[pick];
    const int code = board[chosen];
    at_risk = value_of(code);
    const bool zone = code > 0 ? (chosen < 27 || to < 27) : (chosen > 53 || to > 53);
    if (zone) {
      at_risk += gain_of(code);
      gain += gain_of(code);
    }
    attackers.gone |= uint32_t{1} << pick;
    occupied.remove(chosen);
    if (dir >= 0 && !(ray_sets[dir][to] & line_pieces(lines, dir)).empty())
      add_ray_attacker(board, first_on_ray(dir, to, occupied), dir, by_side);
    sign = -sign;
    defender = 1 - defender;
  }
  return sign * gain;
}

// Plays m and the recaptures on m.to given both sides' attackers of m.to before m
// (`lists`, whose room past their counts is used) and the occupied squares before m.
int play_exchange(int side, const int8_t* board, const Move& m, SquareSet occupied,
                  const LinePieces& lines, ExchangeAttackers* lists) {
  LiveAttackers by_side[2] = {LiveAttackers(&lists[BLACK]), LiveAttackers(&lists[WHITE])};
  const int to = m.to;
  const Stake stake = stake_of(side, board, m);
  if (m.from >= 0) {
    // The mover leaves its square: off the lists, and a piece behind it on the line
    // through the exchange square may now reach it.
    by_side[side].remove_square(m.from);
    const int dir = direction_toward(to, m.from);
    const bool in_front = dir >= 0 && !(ray_sets[dir][to] & line_pieces(lines, dir)).empty() &&
                          first_on_ray(dir, to, occupied) == m.from;
    occupied.remove(m.from);
    if (in_front) add_ray_attacker(board, first_on_ray(dir, to, occupied), dir, by_side);
  }
  bool recaptured;
  const int rest = play_recaptures(side, board, to, occupied, lines, by_side, &recaptured);
  return recaptured ? rest - stake.at_risk + stake.gain : stake.gain;
}

// The balance of m when the opponent attacks m.to neither now nor through m.from
// (their attack map `enemy`), in *value; false when it has to be played out.
bool unattacked_exchange(int side, const Position& p, const Move& m, const AttackMap& enemy,
                         const LinePieces& lines, int* value) {
  const int to = m.to;
  if (enemy.attacked[to]) return false;
  if (m.from < 0) {
    *value = 0;
    return true;
  }
  const int from = m.from;
  // A slider of the opponent behind the mover on its line through `to` (none where the
  // line holds no line piece).
  const int dir = line_relation[side][to][from] != 0 ? direction_toward(to, from) : -1;
  if (dir >= 0 && !(ray_sets[dir][to] & line_pieces(lines, dir)).empty()) {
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
  const LinePieces lines = line_pieces_of(p.board);
  ExchangeAttackers by_side[2];
  collect_attackers(p.board, m.to, occupied, lines, by_side);
  return play_exchange(side, p.board, m, occupied, lines, by_side);
}

int static_exchange(int side, Position& p, const Move& m, const AttackMap& enemy) {
  int value;
  if (unattacked_exchange(side, p, m, enemy, line_pieces_of(p.board), &value)) return value;
  return static_exchange(side, p, m);
}

ExchangeSquares::ExchangeSquares(const Position& p)
    : p_(p), occupied_(occupied_squares(p.board)), lines_(line_pieces_of(p.board)) {}

int ExchangeSquares::value(int side, const Move& m) {
  const int to = m.to;
  if (!known_.has(to)) {
    collect_attackers(p_.board, to, occupied_, lines_, attackers_[to]);
    known_.add(to);
  }
  // A drop moves no attacker: the recaptures after it are the same for every piece
  // dropped there, and are played once.
  if (m.from < 0) {
    if (attackers_[to][1 - side].count == 0) return 0;
    if (!dropped_[side].has(to)) {
      LiveAttackers by_side[2] = {LiveAttackers(&attackers_[to][BLACK]), LiveAttackers(&attackers_[to][WHITE])};
      bool recaptured;
      after_drop_[side][to] = play_recaptures(side, p_.board, to, occupied_, lines_, by_side, &recaptured);
      dropped_[side].add(to);
    }
    return after_drop_[side][to] - stake_of(side, p_.board, m).at_risk;
  }
  return play_exchange(side, p_.board, m, occupied_, lines_, attackers_[to]);
}

int ExchangeSquares::value(int side, const Move& m, const AttackMap& enemy) {
  int v;
  if (unattacked_exchange(side, p_, m, enemy, lines_, &v)) return v;
  return value(side, m);
}

bool ExchangeSquares::quick_value(int side, const Move& m, const AttackMap& enemy, int* v) const {
  return unattacked_exchange(side, p_, m, enemy, lines_, v);
}

void ExchangeSquares::prepare_ceiling() {
  // Depends on the material tables alone: kept per thread until they change.
  thread_local uint32_t generation = UINT32_MAX;  // the counter starts at 0
  thread_local int ceiling = 0;
  if (generation == piece_values_generation) {
    quiet_ceiling_ = ceiling;
    return;
  }
  // Both sides' recaptures alternate, ours taking a piece of theirs that has just taken,
  // so the most we can win is, for each of our recaptures, their dearest piece (promoted
  // if it can) and our best promotion; the mover risks at least the cheapest piece.
  int dearest = 0, best_gain = 0, cheapest = INT32_MAX;
  for (int code = FU; code <= RY; ++code) {
    if (code == OU) continue;
    dearest = std::max(dearest, value_of(code) + gain_of(code));
    best_gain = std::max(best_gain, gain_of(code));
    cheapest = std::min(cheapest, value_of(code));
  }
  const int recaptures = MAX_RECAPTURES / 2 * (dearest + best_gain);
  ceiling = quiet_ceiling_ = best_gain + std::max(0, recaptures - cheapest);
  generation = piece_values_generation;
}
