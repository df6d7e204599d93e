// What one search thread learns about moves as it searches: the butterfly history
// (by side, origin and destination), the capture history (by moved piece, destination
// and captured type), the continuation histories (a move by the move one and two plies
// before it) and the counter moves (the quiet reply that last refuted a move). Kept
// across searches and aged between them.
#pragma once
#include <cstdint>
#include <cstdlib>

#include "position/move.h"
#include "position/piece.h"
#include "position/position.h"

// A move as "piece on destination": the signed code of the piece after the move
// (-14..14) and the destination. PIECE_TO_NONE stands for no move (the root, a null move).
constexpr int PIECE_TO_COUNT = 29 * 81;
constexpr int PIECE_TO_NONE = PIECE_TO_COUNT;

// The piece-to index of `m` by `side` in `p`, the position before the move.
inline int piece_to_index(int side, const Position& p, const Move& m) {
  int code;
  if (m.from < 0) code = side == 0 ? -m.from : m.from;
  else code = m.promote ? promote_piece[p.board[m.from]] : p.board[m.from];
  return (code + 14) * 81 + m.to;
}
// The origin as an index 0..87: a square, or 80 + type for a drop.
inline int origin_index(const Move& m) { return m.from >= 0 ? m.from : 80 - m.from; }

constexpr int HISTORY_LIMIT = 16000;

// Moves `entry` toward +-HISTORY_LIMIT by `bonus`, less as it nears the limit.
inline void add_history(int16_t& entry, int bonus) {
  const int clamped = bonus > HISTORY_LIMIT ? HISTORY_LIMIT : bonus < -HISTORY_LIMIT ? -HISTORY_LIMIT : bonus;
  entry = static_cast<int16_t>(entry + clamped - entry * std::abs(clamped) / HISTORY_LIMIT);
}

using ContinuationRow = int16_t[PIECE_TO_COUNT];

struct MoveHistories {
  int16_t butterfly[2][88][81];
  int16_t capture[PIECE_TO_COUNT][8];  // [piece-to][captured type 1..7, promoted ones as their base]
  int16_t continuation[PIECE_TO_COUNT + 1][PIECE_TO_COUNT];  // [previous piece-to][piece-to]
  uint16_t counter[PIECE_TO_COUNT + 1];                       // packed move

  void clear();
  // Between searches: what was learnt counts for less, nothing is forgotten at once.
  void age();
};
