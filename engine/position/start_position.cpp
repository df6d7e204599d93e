#include "position/start_position.h"

#include <cstring>

#include "position/keys.h"
#include "position/material.h"

const int8_t START_BOARD[81] = {
    -2, -3, -4, -5, -8, -5, -4, -3, -2,  // rank a, file 9 .. 1
    0,  -7, 0,  0,  0,  0,  0,  -6, 0,   // rank b
    -1, -1, -1, -1, -1, -1, -1, -1, -1,  // rank c
    0,  0,  0,  0,  0,  0,  0,  0,  0,   // rank d
    0,  0,  0,  0,  0,  0,  0,  0,  0,   // rank e
    0,  0,  0,  0,  0,  0,  0,  0,  0,   // rank f
    1,  1,  1,  1,  1,  1,  1,  1,  1,   // rank g
    0,  6,  0,  0,  0,  0,  0,  7,  0,   // rank h
    2,  3,  4,  5,  8,  5,  4,  3,  2,   // rank i
};

void set_start_position(Position& p) {
  std::memcpy(p.board, START_BOARD, sizeof p.board);
  std::memset(p.hands, 0, sizeof p.hands);
  find_king_squares(p);
  compute_keys(p);
  p.material = compute_material(p);
}
