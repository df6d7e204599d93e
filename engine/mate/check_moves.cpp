#include "mate/check_moves.h"

#include <bit>

#include "mate/evasion_moves.h"
#include "mate/line_attacks.h"
#include "mate/side_squares.h"
#include "movegen/geometry.h"
#include "movegen/legal.h"
#include "movegen/move_record.h"
#include "movegen/piece_moves.h"
#include "position/make_move.h"

namespace {
// What a square is to the enemy king, looked up once per square instead of computed
// from rows and columns for every candidate move.
struct KingRelation {
  int8_t dir;      // the ray direction from the king to the square, -1 off its lines
  int8_t index;    // the square's place on that ray (0: next to the king)
  bool near;       // within two ranks and one file: a step or jump from there may check
};

struct KingRelations {
  KingRelation of[81][81];  // [king][square]
  constexpr KingRelations() : of{} {
    for (int k = 0; k < 81; ++k)
      for (int sq = 0; sq < 81; ++sq) {
        const int dr = sq / 9 - k / 9, dc = sq % 9 - k % 9;
        const int ar = dr < 0 ? -dr : dr, ac = dc < 0 ? -dc : dc;
        const bool on_line = sq != k && (dr == 0 || dc == 0 || ar == ac);
        of[k][sq] = KingRelation{static_cast<int8_t>(on_line ? direction_toward(k, sq) : -1),
                                 static_cast<int8_t>((ar > ac ? ar : ac) - 1), ar <= 2 && ac <= 1};
      }
  }
};
constexpr KingRelations king_relations;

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
KingLines king_lines(const Position& p, const SquareSet& occupied) {
  KingLines c;
  c.king = p.king_square[1 - SIDE];
  const KingRelation* rel = king_relations.of[c.king];
  line_attacks::any_direction([&](auto dir) {
    const int first = first_on_ray(dir, c.king, occupied);
    c.open[dir] = static_cast<int8_t>(first < 0 ? rays[dir][c.king].count : rel[first].index);
    c.discoverer[dir] = -1;
    if (first >= 0 && piece_moves::is_own<SIDE>(p.board[first])) {
      const int behind = first_on_ray(dir, first, occupied);
      if (behind >= 0 && ray_slider(SIDE, dir)[p.board[behind]]) c.discoverer[dir] = static_cast<int8_t>(first);
    }
    return false;
  });
  return c;
}

// For the stepping pieces: the squares each step pattern reaches from a square, and the
// squares from which a piece of a type, or of its promoted form, steps onto the king. A
// piece whose reach misses the latter gives no direct check.
struct StepCheckSets {
  SquareSet reach[2][STEP_KINDS][81];  // [side][step kind][from]
  SquareSet onto[2][16][81];           // [side][type][king]
};

const StepCheckSets& step_check_sets() {
  static const StepCheckSets sets = [] {
    StepCheckSets s{};
    for (int side = 0; side < 2; ++side)
      for (int sq = 0; sq < 81; ++sq) {
        for (int kind = 0; kind < STEP_KINDS; ++kind) {
          const SquareList& cells = step_targets[side][kind][sq];
          for (int i = 0; i < cells.count; ++i) s.reach[side][kind][sq].add(cells.squares[i]);
        }
        for (int type = FU; type <= RY; ++type)
          for (int k = 0; k < 81; ++k) {
            const int promoted = promote_piece[type];
            if (step_attack[side][type][sq][k] || step_attack[side][promoted][sq][k])
              s.onto[side][type][k].add(sq);
          }
      }
    return s;
  }();
  return sets;
}

// The checks of one piece of `SIDE`: its destinations in the general generator's order,
// each in the forms the rules allow (plain first), kept when they check and are legal.
template <int SIDE>
class PieceChecks {
 public:
  PieceChecks(Position& p, const KingLines& lines, bool in_check, Move* list, int* n)
      : p_(p), lines_(lines), rel_(king_relations.of[lines.king]), in_check_(in_check), list_(list), n_(n) {}

  void piece(int from, int type) {
    from_ = from;
    type_ = type;
    code_ = p_.board[from];
    from_dir_ = rel_[from].dir;
    discovers_ = from_dir_ >= 0 && lines_.discoverer[from_dir_] == from;
    const uint8_t* rule = promotion_rule[SIDE][type];
    from_rule_ = rule[from];
    switch (type) {
      case KY: {
        const SquareList& ray = SIDE == BLACK ? ray_up[from] : ray_down[from];
        walk(ray);
        return;
      }
      case KA:
        rays_from(RAY_UP_LEFT);
        return;
      case HI:
        rays_from(RAY_UP);
        return;
      case UM:
        steps(STEP_ORTHO);
        rays_from(RAY_UP_LEFT);
        return;
      case RY:
        steps(STEP_DIAG);
        rays_from(RAY_UP);
        return;
      default:
        steps(piece_step_kind[type]);
    }
  }

 private:
  void steps(int kind) {
    const SquareList& targets = step_targets[SIDE][kind][from_];
    for (int i = 0; i < targets.count; ++i) {
      const int to = targets.squares[i];
      if (!piece_moves::is_own<SIDE>(p_.board[to])) destination(to);
    }
  }
  void walk(const SquareList& ray) {
    for (int i = 0; i < ray.count; ++i) {
      const int to = ray.squares[i];
      const int target = p_.board[to];
      if (piece_moves::is_own<SIDE>(target)) break;
      destination(to);
      if (target != 0) break;
    }
  }
  void rays_from(int first) {
    for (int dir = first; dir < first + 4; ++dir) walk(rays[dir][from_]);
  }

  void destination(int to) {
    const KingRelation& r = rel_[to];
    // Unless the piece uncovers a slider, only a destination on one of the king's lines
    // or within a knight's jump of the king can give check.
    if (!discovers_ && !r.near && r.dir < 0) return;
    const int rel_row = SIDE == BLACK ? to / 9 : 8 - to / 9;
    const bool plain = !(((type_ == FU || type_ == KY) && rel_row == 0) || (type_ == KE && rel_row <= 1));
    const bool promotes = (from_rule_ | promotion_rule[SIDE][type_][to]) != 0;
    Move m;
    if (plain) {
      put_move(&m, from_, to, code_, 0);
      take(m, type_, r.dir);
    }
    if (promotes) {
      put_move(&m, from_, to, code_, 1);
      take(m, promote_piece[type_], r.dir);
    }
  }

  // gives_check for a board move whose piece is `type` after the move, from the king's
  // lines.
  bool checks_king(const Move& m, int type, int to_dir) {
    const int k = lines_.king;
    if (step_attack[SIDE][type][m.to][k]) return true;
    if (to_dir < 0) return discovers_;
    const int open = lines_.open[to_dir];
    // Along the line it stands on, the piece uncovers nothing: the line stays closed
    // unless the piece was the first on it (the walk left the squares it crossed empty)
    // or it takes the first.
    bool clear = rel_[m.to].index <= open;
    if (from_dir_ >= 0 && from_dir_ != to_dir) {
      if (discovers_) return true;
    } else if (from_dir_ == to_dir) {
      clear = clear || rel_[from_].index == open;
    }
    return clear && ray_slider(SIDE, to_dir)[SIDE == BLACK ? type : -type];
  }

  void take(const Move& m, int type, int to_dir) {
    if (checks_king(m, type, to_dir) && leaves_king_safe(SIDE, p_, m, in_check_)) list_[(*n_)++] = m;
  }

  Position& p_;
  const KingLines& lines_;
  const KingRelation* rel_;
  const bool in_check_;
  Move* list_;
  int* n_;
  int from_ = 0, type_ = 0, code_ = 0, from_dir_ = -1, from_rule_ = 0;
  bool discovers_ = false;
};

template <int SIDE>
int board_checks(Position& p, const SideSquares& sides, bool in_check, Move* list) {
  const int k = p.king_square[1 - SIDE];
  const KingLines lines = king_lines<SIDE>(p, sides.occupied());
  const KingRelation* rel = king_relations.of[k];
  const StepCheckSets& step_sets = step_check_sets();
  int n = 0;
  PieceChecks<SIDE> checks(p, lines, in_check, list, &n);
  // Ascending origins: the low word first, then the high one.
  const SquareSet own = sides.of[SIDE];
  for (int word = 0; word < 2; ++word) {
    for (uint64_t bits = word == 0 ? own.lo : own.hi; bits != 0; bits &= bits - 1) {
      const int from = word * 64 + std::countr_zero(bits);
      const int type = SIDE == BLACK ? p.board[from] : -p.board[from];
      // Sliders may always check; a stepping piece only by stepping onto a square from
      // which it (in either form) reaches the king, or by uncovering a line.
      const bool slider = type == KY || type == KA || type == HI || type == UM || type == RY;
      if (!slider) {
        const int dir = rel[from].dir;
        const bool discovers = dir >= 0 && lines.discoverer[dir] == from;
        if (!discovers && (step_sets.reach[SIDE][piece_step_kind[type]][from] & step_sets.onto[SIDE][type][k]).empty())
          continue;
      }
      checks.piece(from, type);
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
  const SideSquares sides = side_squares(p.board);
  const SquareSet occupied = sides.occupied();
  const int king = p.king_square[side];
  const bool in_check = side == BLACK ? line_attacks::attacked<BLACK>(p, occupied, sides.of[WHITE], king)
                                      : line_attacks::attacked<WHITE>(p, occupied, sides.of[BLACK], king);
  const int n = side == BLACK ? board_checks<BLACK>(p, sides, in_check, list) : board_checks<WHITE>(p, sides, in_check, list);
  return n + drop_checks(side, p, in_check, list + n);
}
