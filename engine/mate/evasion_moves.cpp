#include "mate/evasion_moves.h"

#include "mate/check_state.h"
#include "mate/line_attacks.h"
#include "mate/side_squares.h"
#include "movegen/drops.h"
#include "movegen/evasions.h"
#include "movegen/geometry.h"
#include "movegen/move_record.h"

// The answers are built legal from the start, in the order of generate_evasions: king
// steps, captures of the checker, moves onto the block squares one by one, drops onto them.
// In a single check every capture, block and drop of an unpinned piece is legal, so the
// only test left per answer is the king step's.
namespace {
// A board move in every form the rules allow, in the order of generate_evasions followed
// by with_unpromoted_forms: where the general generators keep only the promoting form,
// the non-promoting one the rules allow goes first.
template <int SIDE>
inline int put_forms(Move* out, int from, int to, int code) {
  const int type = SIDE == BLACK ? code : -code;
  const int rule = promotion_rule[SIDE][type][from] | promotion_rule[SIDE][type][to];
  if (rule == 0) {
    put_move(out, from, to, code, 0);
    return 1;
  }
  const bool last_rank = SIDE == BLACK ? to < 9 : to >= 72;
  if (rule == 1 || type == KA || type == HI || ((type == FU || type == KY) && !last_rank)) {
    put_move(out, from, to, code, 0);
    put_move(out + 1, from, to, code, 1);
    return 2;
  }
  put_move(out, from, to, code, 1);
  return 1;
}

// The board as the answers need it: the pieces of each side, and the occupied squares with
// and without the king (lifted, a slider's line through its square attacks the far side).
template <int SIDE>
struct Board {
  explicit Board(const Position& p)
      : pieces(side_squares(p.board)), occupied(pieces.occupied()), without_king(occupied) {
    without_king.remove(p.king_square[SIDE]);
  }
  SideSquares pieces;
  SquareSet occupied, without_king;
};

// gen_moves_to without the pinned pieces, in its order: the pieces next to the target and
// the knights (near_squares order), then the sliders further along the lines.
template <int SIDE>
int moves_to(const Position& p, const Board<SIDE>& b, int target, const SquareSet& pinned, Move* out) {
  int n = 0;
  auto put = [&](int cell) {
    if (!pinned.has(cell)) n += put_forms<SIDE>(out + n, cell, target, p.board[cell]);
  };
  constexpr int8_t KING = SIDE == BLACK ? OU : -OU, KNIGHT = SIDE == BLACK ? KE : -KE;
  any_square(neighbour_sets[target] & b.pieces.of[SIDE], [&](int cell) {
    const int code = p.board[cell];
    if (code != KING && line_attacks::steps_onto(code, cell, target)) put(cell);
    return false;
  });
  for (int i = 0; i < 2; ++i) {
    const int cell = knight_cells[SIDE][target][i];
    if (cell >= 0 && p.board[cell] == KNIGHT) put(cell);
  }
  line_attacks::any_direction([&](auto dir) {
    const int cell = first_on_ray(dir, target, b.occupied);
    if (cell >= 0 && cell != rays[dir][target].squares[0] && ray_slider(SIDE, dir)[p.board[cell]]) put(cell);
    return false;
  });
  return n;
}

// The squares between a distant checker and the king, ascending; none for a knight or an
// adjacent checker.
inline int block_squares(int side, int q, int k, int8_t* block) {
  const int lo = q < k ? q : k, hi = q < k ? k : q;
  if (!line_relation[side][lo][hi]) return 0;
  const SquareList& ray = rays[direction_toward(lo, hi)][lo];
  int count = 0;
  for (int i = 0; ray.squares[i] != hi; ++i) block[count++] = ray.squares[i];
  return count;
}

// Drops onto the (empty) block squares; an own pawn is looked for only on their files.
template <int SIDE>
int block_drops(const Position& p, const int8_t* block, int count, Move* out) {
  bool pawn_file[9] = {};
  if (p.hands[SIDE * 7 + FU - 1] > 0) {
    const int8_t pawn = SIDE == BLACK ? FU : -FU;
    for (int i = 0; i < count; ++i) {
      const int file = block[i] % 9;
      if (i > 0 && block[i - 1] % 9 == file) continue;  // a column: one file for all
      for (int sq = file; sq < 81; sq += 9)
        if (p.board[sq] == pawn) pawn_file[file] = true;
    }
  }
  return drops::put_drops<SIDE>(p, pawn_file, block, count, out, 7 * count);
}

// Calls visit(to) for the king's steps to squares that hold no own piece and that no enemy
// piece attacks, in step_targets order, while visit returns true.
template <int SIDE, class Visit>
inline void king_steps(const Position& p, const Board<SIDE>& b, Visit visit) {
  const int k = p.king_square[SIDE];
  const SquareList& targets = step_targets[SIDE][STEP_KING][k];
  for (int i = 0; i < targets.count; ++i) {
    const int to = targets.squares[i];
    if (b.pieces.of[SIDE].has(to) || line_attacks::attacked<SIDE>(p, b.without_king, b.pieces.of[1 - SIDE], to))
      continue;
    if (!visit(to)) return;
  }
}

template <int SIDE>
int evasions(const Position& p, Move* list) {
  const Board<SIDE> b(p);
  const CheckState s = check_state<SIDE>(p, b.pieces);
  if (s.checker < 0) return 0;
  const int k = p.king_square[SIDE];
  int n = 0;
  king_steps<SIDE>(p, b, [&](int to) {
    put_move(list + n++, k, to, p.board[k], 0);
    return true;
  });
  if (s.double_check) return n;
  n += moves_to<SIDE>(p, b, s.checker, s.pinned, list + n);
  int8_t block[8];
  const int count = block_squares(SIDE, s.checker, k, block);
  for (int i = 0; i < count; ++i) n += moves_to<SIDE>(p, b, block[i], s.pinned, list + n);
  if (count > 0) n += block_drops<SIDE>(p, block, count, list + n);
  return n;
}

// Scratch for has_legal_evasion, kept between calls (a local array would be constructed
// on every call).
thread_local Move scratch[EVASIONS_BOUND];

template <int SIDE>
bool any_evasion(const Position& p) {
  const Board<SIDE> b(p);
  // Most checks leave the king a square to step to: look for one first.
  bool steps = false;
  king_steps<SIDE>(p, b, [&](int) { return !(steps = true); });
  if (steps) return true;
  const CheckState s = check_state<SIDE>(p, b.pieces);
  if (s.checker < 0 || s.double_check) return false;
  if (moves_to<SIDE>(p, b, s.checker, s.pinned, scratch) > 0) return true;
  int8_t block[8];
  const int count = block_squares(SIDE, s.checker, p.king_square[SIDE], block);
  for (int i = 0; i < count; ++i)
    if (moves_to<SIDE>(p, b, block[i], s.pinned, scratch) > 0) return true;
  return count > 0 && block_drops<SIDE>(p, block, count, scratch) > 0;
}
}  // namespace

SquareSet king_free_squares(int side, const Position& p) {
  SquareSet free;
  auto collect = [&](const auto& b) {
    king_steps(p, b, [&](int to) {
      free.add(to);
      return true;
    });
  };
  if (side == BLACK)
    collect(Board<BLACK>(p));
  else
    collect(Board<WHITE>(p));
  return free;
}

int generate_mate_evasions(int side, const Position& p, Move* list) {
  return side == BLACK ? evasions<BLACK>(p, list) : evasions<WHITE>(p, list);
}

bool has_legal_evasion(int side, const Position& p) {
  return side == BLACK ? any_evasion<BLACK>(p) : any_evasion<WHITE>(p);
}
