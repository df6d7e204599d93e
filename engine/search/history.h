// Success-rate history of quiet moves: how often a move cut off or was best
// (history_good) against how often it was tried in such nodes (history_tried),
// both weighted by the node's depth.
#pragma once
#include <cstdint>

#include "position/move.h"
#include "position/position.h"

constexpr int HISTORY_SIZE = 486000;

extern uint16_t history_good[HISTORY_SIZE];
extern uint16_t history_tried[HISTORY_SIZE];
extern uint8_t history_reset_flag;  // 1 at program start: the next preparation zeroes

// Index 0..485990 of a move of `side` in `p`, the position before the move:
// (block x 81 + to) x 100 + from + 10, with block = side for drops (and for a
// from of MOVE_NONE, the null move) and side + 2 x promote + 4 x type for board moves.
inline int32_t history_index(int side, const Position& p, const Move& m) {
  if (m.from < 0) return (side * 81 + m.to) * 100 + m.from + 10;
  const int type = p.board[m.from] < 0 ? -p.board[m.from] : p.board[m.from];
  return ((side + 4 * type + 2 * m.promote) * 81 + m.to) * 100 + m.from + 10;
}

// Credits `good` (a quiet, non-promoting move of a node whose position before
// the moves is `p`) with `depth`, and counts the first `count` quiet,
// non-promoting moves of the node's move list `list` as tried. Entries passing
// 10000 tries are halved together with their successes.
void history_update(int side, const Position& p, const Move* list, const Move& good,
                    int32_t depth, int count);

// Start of a root search: zeroes both tables (and clears the flag) when
// history_reset_flag is set, otherwise divides every entry by 1024.
void prepare_history();
