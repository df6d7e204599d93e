// Board geometry: every one-step reach, ray, promotion rule and line relation
// as a table lookup, so that no generator or attack test computes geometry.
//
// Coordinates: row = sq / 9 (0 = rank 1), column = sq % 9 (0 = file 9).
// "Up" is toward rank 1 (BLACK's forward direction), "left" toward file 9.
#pragma once
#include <cstddef>
#include <cstdint>

#include "movegen/square_set.h"
#include "position/piece.h"

// A per-square list of squares. Layout (17 bytes, addressed as base + 17 * index):
//   0      count    number of valid entries (0..16; no built list exceeds 11)
//   1..16  squares  the entries in table order; entries at and past count are 0
struct SquareList {
  int8_t count;
  int8_t squares[16];
};
static_assert(sizeof(SquareList) == 17);
static_assert(offsetof(SquareList, squares) == 1);

// One-step move patterns; WHITE's pattern is BLACK's with row deltas negated.
enum StepKind : int {
  STEP_PAWN = 0,
  STEP_KNIGHT = 1,
  STEP_SILVER = 2,
  STEP_GOLD = 3,
  STEP_KING = 4,
  STEP_ORTHO = 5,
  STEP_DIAG = 6,
};
constexpr int STEP_KINDS = 7;

// Step kind of the non-sliding reach of piece type 0..15 (-1 for 0 and 15).
extern const int8_t piece_step_kind[16];

// Squares reached in one step by [side][step kind] from a square, in pattern order.
extern SquareList step_targets[2][STEP_KINDS][81];
// 1 when a piece of [side][type] on from reaches to in one step (types 0 and 15: never).
extern uint8_t step_attack[2][16][81][81];
// 0: no promotion, 1: optional, 2: forced, for a move of [side][type] touching the square.
extern uint8_t promotion_rule[2][16][81];
// Cells from which a piece of the opponent of side can reach the square in one step:
// the 3x3 block row by row (square included), then the two knight cells, column+1 first.
extern SquareList near_squares[2][81];
// The step attackers of near_squares in one record per square, for the attack tests:
// bit t of entry i is step_attack[side][t][sq][near_squares[side][sq].squares[i]], so a
// piece of type t of the opponent of side on that cell reaches sq in one step.
extern uint16_t near_attack_types[2][81][16];
// Bit (cell - sq + 10) of entry [code + 16] is set when a piece of signed code `code` on
// the neighbour `cell` of sq reaches sq in one step; the offset alone decides it.
extern uint32_t neighbour_reach[32];
// The knight cells of near_squares[1 - side][sq] in their order: where a knight of side
// reaches sq from, -1 past the edge.
extern int8_t knight_cells[2][81][2];
// Line kind of f seen from e for side: 1 same column with f ahead, 2 same column with f
// behind or same row, 4 common diagonal, 0 equal squares or no common line.
extern uint8_t line_relation[2][81][81];

// The squares in one direction from a square, nearest first, up to the edge.
enum RayDirection : int {
  RAY_UP = 0,
  RAY_DOWN,
  RAY_LEFT,
  RAY_RIGHT,
  RAY_UP_LEFT,
  RAY_UP_RIGHT,
  RAY_DOWN_LEFT,
  RAY_DOWN_RIGHT,
};
extern SquareList rays[8][81];
inline constexpr SquareList (&ray_up)[81] = rays[RAY_UP];
inline constexpr SquareList (&ray_down)[81] = rays[RAY_DOWN];
inline constexpr SquareList (&ray_left)[81] = rays[RAY_LEFT];
inline constexpr SquareList (&ray_right)[81] = rays[RAY_RIGHT];
inline constexpr SquareList (&ray_up_left)[81] = rays[RAY_UP_LEFT];
inline constexpr SquareList (&ray_up_right)[81] = rays[RAY_UP_RIGHT];
inline constexpr SquareList (&ray_down_left)[81] = rays[RAY_DOWN_LEFT];
inline constexpr SquareList (&ray_down_right)[81] = rays[RAY_DOWN_RIGHT];
// The squares of rays[dir][sq] as a set. Along RAY_DOWN, RAY_RIGHT, RAY_DOWN_LEFT and
// RAY_DOWN_RIGHT the numbers grow with the distance, along the other four they shrink.
extern SquareSet ray_sets[8][81];
// The first square of `occupied` along ray `dir` from `sq`, or -1.
inline int first_on_ray(int dir, int sq, const SquareSet& occupied) {
  const SquareSet on_ray = ray_sets[dir][sq] & occupied;
  if (on_ray.empty()) return -1;
  const bool grows = dir == RAY_DOWN || dir == RAY_RIGHT || dir == RAY_DOWN_LEFT || dir == RAY_DOWN_RIGHT;
  return grows ? on_ray.lowest() : on_ray.highest();
}
// The up to eight squares next to a square.
extern SquareSet neighbour_sets[81];

// The ray direction from square a toward square b, which share a line.
constexpr int direction_toward(int a, int b) {
  const int dr = (b / 9 > a / 9) - (b / 9 < a / 9);
  const int dc = (b % 9 > a % 9) - (b % 9 < a % 9);
  // Indexed by (dr + 1) * 3 + (dc + 1).
  constexpr int8_t DIRECTIONS[9] = {RAY_UP_LEFT, RAY_UP,        RAY_UP_RIGHT, RAY_LEFT,      -1,
                                    RAY_RIGHT,   RAY_DOWN_LEFT, RAY_DOWN,     RAY_DOWN_RIGHT};
  return DIRECTIONS[(dr + 1) * 3 + dc + 1];
}

// A 32-byte predicate over signed piece codes -16..15 (stored at code + 16).
struct PiecePredicate {
  uint8_t cell[32];
  constexpr uint8_t operator[](int code) const { return cell[code + 16]; }
};
static_assert(sizeof(PiecePredicate) == 32);

// Indexed by side. Forward slider: lance, rook, dragon; rook slider: rook, dragon;
// bishop slider: bishop, horse. The empty code is 0 in all of them.
extern const PiecePredicate is_forward_slider[2];
extern const PiecePredicate is_rook_slider[2];
extern const PiecePredicate is_bishop_slider[2];

// The pieces of `attacker` that attack along ray `dir` toward the ray's origin square:
// only a lance looking back along its forward direction counts besides rook and dragon.
inline const PiecePredicate& ray_slider(int attacker, int dir) {
  switch (dir) {
    case RAY_UP:
      return attacker == WHITE ? is_forward_slider[WHITE] : is_rook_slider[BLACK];
    case RAY_DOWN:
      return attacker == BLACK ? is_forward_slider[BLACK] : is_rook_slider[WHITE];
    case RAY_LEFT:
    case RAY_RIGHT:
      return is_rook_slider[attacker];
    default:
      return is_bishop_slider[attacker];
  }
}

// Fills every built table above (overwriting them). Must run before any move
// generation or attack test; every run writes the same contents.
void init_geometry();
