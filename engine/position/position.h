// The Position record.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "position/move.h"
#include "position/piece.h"

// Plain data, copied by value; there is no unmake.
struct Position {
  int8_t board[81];        // piece code per square 0..80
  int8_t hands[14];        // 0..6 BLACK FU..HI, 7..13 WHITE FU..HI
  int8_t king_square[2];   // BLACK's, then WHITE's
  uint64_t board_key;      // Zobrist key of the 81 cells, empty cells included
  uint64_t hand_key;       // Zobrist key of the 14 hand counts
  int32_t material;        // positive when BLACK is ahead
};
static_assert(offsetof(Position, hands) == 81);
static_assert(offsetof(Position, king_square) == 95);

inline uint64_t position_key(const Position& p) { return p.board_key ^ p.hand_key; }

// Field-by-field equality (the record has padding bytes, so memcmp will not do).
inline bool same_position(const Position& a, const Position& b) {
  return std::memcmp(a.board, b.board, sizeof a.board) == 0 &&
         std::memcmp(a.hands, b.hands, sizeof a.hands) == 0 &&
         a.king_square[0] == b.king_square[0] && a.king_square[1] == b.king_square[1] &&
         a.board_key == b.board_key && a.hand_key == b.hand_key && a.material == b.material;
}

// Sets both king squares by scanning the board for codes 8 and -8.
void find_king_squares(Position& p);
