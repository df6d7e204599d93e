// The 16-byte Move record shared by generators, search, book and front end.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr int8_t MOVE_NONE = -10;  // as `from`: no move / end of a line
constexpr int MAX_MOVES = 600;     // capacity of every per-ply move list

// Layout (fixed: stored byte for byte in book.bin):
//   0 from      int8   origin square, or -type for a drop, or MOVE_NONE
//   1 to        int8   destination square
//   2 piece     int8   code of the moving piece (board moves only)
//   3 promote   uint8  1 when a board move promotes
//   4 tactical  uint8  search annotation; 5..7 unused
//   8 order_score int32  search ordering score / book weight
//  12 see_value int16  exchange value
//  14 score_waits int16  search annotation, 0 outside a node's ordering
// While score_waits is set (a quiet move whose exchange the ordering has not
// played out yet) two fields hold something else: see_value the move's history
// bonus and order_score an upper bound of its score. waiting_bonus and
// waiting_bound name those uses.
struct Move {
  int8_t from = MOVE_NONE;
  int8_t to = 0;
  int8_t piece = 0;
  uint8_t promote = 0;
  uint8_t tactical = 0;
  uint8_t unused1[3] = {0, 0, 0};
  int32_t order_score = 0;
  int16_t see_value = 0;
  int16_t score_waits = 0;  // 1 while order_score is only a bound (search ordering)
};
static_assert(sizeof(Move) == 16);
static_assert(offsetof(Move, tactical) == 4);
static_assert(offsetof(Move, order_score) == 8);
static_assert(offsetof(Move, see_value) == 12);

// The history bonus of a waiting move (score_waits set), kept in see_value.
inline int16_t& waiting_bonus(Move& m) { return m.see_value; }
// The bound a waiting move is ranked by until its score is known, kept in order_score.
inline int32_t& waiting_bound(Move& m) { return m.order_score; }

// The one move equality: drops compare from/to, board moves from/to/promote.
inline bool same_move(const Move& a, const Move& b) {
  if (a.from != b.from || a.to != b.to) return false;
  return a.from < 0 || a.promote == b.promote;
}

// True while a line entry is a real move (lines end at the first MOVE_NONE).
inline bool is_move(const Move& m) { return m.from >= -9; }
