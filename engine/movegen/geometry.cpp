/*
 * Expands relative step patterns and ray steps into per-square lists, then derives further tables
 * from them. The step-attack matrix is read off the step lists, and the attacker masks, neighbour
 * masks and knight cells are read off that matrix, the near-square lists or both, so the stages
 * must run in their present order. The promotion rule and line relation depend on no other table.
 * The slider predicates and the type-to-step mapping are constants and need no run.
 */
#include "movegen/geometry.h"

#include <cstdlib>

#include "position/piece.h"

namespace {
struct Delta {
  int row;
  int column;
};

// BLACK's patterns in list order; WHITE negates the row deltas.
struct StepPattern {
  int size;
  Delta deltas[8];
};
// Indexed by StepKind, so the rows must follow the enum's order. Unused deltas are {0, 0}, and
// reading past size would add the origin square itself as a target.
constexpr StepPattern STEP_PATTERNS[STEP_KINDS] = {
    {1, {{-1, 0}}},
    {2, {{-2, -1}, {-2, 1}}},
    {5, {{-1, -1}, {-1, 0}, {-1, 1}, {1, -1}, {1, 1}}},
    {6, {{-1, -1}, {-1, 0}, {-1, 1}, {0, -1}, {0, 1}, {1, 0}}},
    {8, {{-1, -1}, {-1, 0}, {-1, 1}, {0, -1}, {0, 1}, {1, -1}, {1, 0}, {1, 1}}},
    {4, {{0, -1}, {0, 1}, {-1, 0}, {1, 0}}},
    {4, {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}}},
};

// Ray steps in RayDirection order.
constexpr Delta RAY_STEPS[8] = {{-1, 0},  {1, 0},  {0, -1}, {0, 1},
                                {-1, -1}, {-1, 1}, {1, -1}, {1, 1}};

// Row and column are tested apart because a square number alone hides an edge crossing: one column
// left of square 9 would be 8, at the far end of the rank above.
bool on_board(int row, int column) { return row >= 0 && row < 9 && column >= 0 && column < 9; }

// There is no capacity check: the caller must keep the list within its 16 entries.
void append(SquareList& list, int sq) { list.squares[list.count++] = static_cast<int8_t>(sq); }

// Zeroes the entries as well as the count, so a second run leaves nothing stale behind a shorter
// list.
void clear(SquareList& list) { list = SquareList{}; }

// A c3 of 0 means no third piece; without the test it would mark cell 16, the empty square, as a
// slider.
constexpr PiecePredicate predicate_of(int c1, int c2, int c3) {
  PiecePredicate t{};
  t.cell[c1 + 16] = 1;
  t.cell[c2 + 16] = 1;
  if (c3 != 0) t.cell[c3 + 16] = 1;
  return t;
}

// Promotion rule by type for the side's relative row (0..2 is its zone).
int promotion_entry(int type, int rel) {
  if (rel > 2) return 0;
  switch (type) {
    case FU:
    case KA:
    case HI:
      return 2;
    case KY:
    case KE:
      return rel <= 1 ? 2 : 1;
    case GI:
      return 1;
    default:
      return 0;
  }
}
}  // namespace

// Sliders get only their adjacent squares here: KA steps diagonally, HI orthogonally, KY like a
// pawn, UM and RY like a king. Longer reach has to come from the rays.
const int8_t piece_step_kind[16] = {
    -1,        STEP_PAWN, STEP_PAWN, STEP_KNIGHT, STEP_SILVER, STEP_GOLD, STEP_DIAG, STEP_ORTHO,
    STEP_KING, STEP_GOLD, STEP_GOLD, STEP_GOLD,   STEP_GOLD,   STEP_KING, STEP_KING, -1};

SquareList step_targets[2][STEP_KINDS][81];
uint8_t step_attack[2][16][81][81];
uint8_t promotion_rule[2][16][81];
SquareList near_squares[2][81];
uint16_t near_attack_types[2][81][16];
uint32_t neighbour_reach[32];
int8_t knight_cells[2][81][2];
uint8_t line_relation[2][81][81];
SquareList rays[8][81];
SquareSet ray_sets[8][81];
SquareSet neighbour_sets[81];

const PiecePredicate is_forward_slider[2] = {predicate_of(KY, HI, RY), predicate_of(-KY, -HI, -RY)};
const PiecePredicate is_rook_slider[2] = {predicate_of(HI, RY, 0), predicate_of(-HI, -RY, 0)};
const PiecePredicate is_bishop_slider[2] = {predicate_of(KA, UM, 0), predicate_of(-KA, -UM, 0)};

void init_geometry() {
  // 1. Step targets, in pattern order.
  for (int side = 0; side < 2; ++side)
    for (int sq = 0; sq < 81; ++sq)
      for (int kind = 0; kind < STEP_KINDS; ++kind) {
        SquareList& list = step_targets[side][kind][sq];
        clear(list);
        const StepPattern& pattern = STEP_PATTERNS[kind];
        for (int i = 0; i < pattern.size; ++i) {
          // Only the row is mirrored. A knight on 40 (row 4, column 4) reaches row 2 for BLACK,
          // squares 21 and 23, and row 6 for WHITE, squares 57 and 59.
          int row = sq / 9 + (side == BLACK ? pattern.deltas[i].row : -pattern.deltas[i].row);
          int column = sq % 9 + pattern.deltas[i].column;
          if (on_board(row, column)) append(list, row * 9 + column);
        }
      }

  // 2. Promotion rule.
  for (int side = 0; side < 2; ++side)
    for (int type = 0; type < 16; ++type)
      for (int sq = 0; sq < 81; ++sq) {
        // Rows counted from the side's far edge: for WHITE, square 60 is in row 6, so rel is 2,
        // the last row of the zone.
        int rel = side == BLACK ? sq / 9 : 8 - sq / 9;
        promotion_rule[side][type][sq] = static_cast<uint8_t>(promotion_entry(type, rel));
      }

  // 3. Step attack, derived from the step targets.
  for (int side = 0; side < 2; ++side)
    for (int type = 0; type < 16; ++type)
      for (int from = 0; from < 81; ++from) {
        uint8_t* row = step_attack[side][type][from];
        // Cleared before the skip below, so types without a step kind still end with an all-zero
        // row.
        for (int to = 0; to < 81; ++to) row[to] = 0;
        if (piece_step_kind[type] < 0) continue;
        const SquareList& list = step_targets[side][piece_step_kind[type]][from];
        for (int i = 0; i < list.count; ++i) row[list.squares[i]] = 1;
      }

  // 4. Near squares: the 3x3 block, then the knight cells on the side's forward side.
  for (int side = 0; side < 2; ++side)
    for (int sq = 0; sq < 81; ++sq) {
      SquareList& list = near_squares[side][sq];
      clear(list);
      int row = sq / 9, column = sq % 9;
      for (int r = row - 1; r <= row + 1; ++r)
        for (int c = column - 1; c <= column + 1; ++c)
          if (on_board(r, c)) append(list, r * 9 + c);
      // The side here is the one being attacked, so its forward side is where enemy knights jump
      // from.
      int knight_row = side == BLACK ? row - 2 : row + 2;
      if (on_board(knight_row, column + 1)) append(list, knight_row * 9 + column + 1);
      if (on_board(knight_row, column - 1)) append(list, knight_row * 9 + column - 1);
    }

  // 4b. The same cells as type masks (derived from step_attack).
  for (int side = 0; side < 2; ++side)
    for (int sq = 0; sq < 81; ++sq) {
      const SquareList& list = near_squares[side][sq];
      for (int i = 0; i < 16; ++i) {
        uint16_t mask = 0;
        // The table is read backwards, from sq to the cell. That works because WHITE mirrors the
        // rows and each pattern is symmetric left to right: a WHITE pawn on 31 reaches 40 exactly
        // when a BLACK pawn on 40 reaches 31.
        if (i < list.count)
          for (int type = 0; type < 16; ++type)
            if (step_attack[side][type][sq][list.squares[i]])
              mask |= static_cast<uint16_t>(1 << type);
        near_attack_types[side][sq][i] = mask;
      }
    }

  // 4c. Neighbour reach by offset, read off a square with all eight neighbours, and the
  // knight cells (the near squares past the 3x3 block).
  constexpr int CENTRE = 40;
  for (int code = -16; code < 16; ++code) {
    uint32_t mask = 0;
    const int type = std::abs(code);
    // Code -16 has no type in step_attack, whose types end at 15, so its mask stays 0.
    if (code != 0 && type < 16)
      for (int offset = -10; offset <= 10; ++offset) {
        const int cell = CENTRE + offset;
        const int row_gap = std::abs(cell / 9 - CENTRE / 9), column_gap = std::abs(cell % 9 - CENTRE % 9);
        // Drops offsets in range that are not neighbours, such as 5, which is cell 45 at the far
        // left of the next row.
        if (offset == 0 || row_gap > 1 || column_gap > 1) continue;
        const int owner = code > 0 ? BLACK : WHITE;
        // A BLACK pawn on 49 reaches 40, so offset 9 sets bit 19. The mask knows no board edges,
        // so a reader must pass true neighbours only.
        if (step_attack[owner][type][cell][CENTRE]) mask |= uint32_t{1} << (offset + 10);
      }
    neighbour_reach[code + 16] = mask;
  }
  for (int side = 0; side < 2; ++side)
    for (int sq = 0; sq < 81; ++sq) {
      // Near lists are indexed by the attacked side, hence 1 - side for the knight's owner.
      const SquareList& list = near_squares[1 - side][sq];
      int block = 0;
      while (block < list.count && std::abs(list.squares[block] / 9 - sq / 9) <= 1) ++block;
      // A lone knight cell lands in slot 0. For a BLACK knight and square 0 the list is 0, 1, 9,
      // 10, 19, so block is 4 and the pair is 19, -1.
      for (int k = 0; k < 2; ++k)
        knight_cells[side][sq][k] = static_cast<int8_t>(block + k < list.count ? list.squares[block + k] : -1);
    }

  // 5. Line relation.
  for (int side = 0; side < 2; ++side)
    for (int e = 0; e < 81; ++e)
      for (int f = 0; f < 81; ++f) {
        int row_e = e / 9, column_e = e % 9, row_f = f / 9, column_f = f % 9;
        int value = 0;
        // Must come first, since equal squares would also pass the column test.
        if (e == f) {
          value = 0;
        } else if (column_e == column_f) {
          bool ahead = side == BLACK ? row_f < row_e : row_f > row_e;
          value = ahead ? 1 : 2;
        } else if (row_e == row_f) {
          value = 2;
        } else if (std::abs(row_e - row_f) == std::abs(column_e - column_f)) {
          value = 4;
        }
        line_relation[side][e][f] = static_cast<uint8_t>(value);
      }

  // 6. Rays, nearest first.
  for (int dir = 0; dir < 8; ++dir)
    for (int sq = 0; sq < 81; ++sq) {
      SquareList& list = rays[dir][sq];
      clear(list);
      // Starts one step out, so the origin is never part of its own ray.
      int row = sq / 9 + RAY_STEPS[dir].row, column = sq % 9 + RAY_STEPS[dir].column;
      for (; on_board(row, column); row += RAY_STEPS[dir].row, column += RAY_STEPS[dir].column)
        append(list, row * 9 + column);
      ray_sets[dir][sq] = SquareSet{};
      for (int i = 0; i < list.count; ++i) ray_sets[dir][sq].add(list.squares[i]);
    }

  // 7. Neighbours as sets.
  for (int sq = 0; sq < 81; ++sq) {
    // The king pattern is unchanged by negating rows, so BLACK's list serves both sides.
    const SquareList& list = step_targets[BLACK][STEP_KING][sq];
    neighbour_sets[sq] = SquareSet{};
    for (int i = 0; i < list.count; ++i) neighbour_sets[sq].add(list.squares[i]);
  }
}
