#include "tests/support/test_positions.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "position/sfen.h"

Position position_from_sfen(const char* sfen, int* side_to_move) {
  Position p;
  set_start_position(p);
  std::string error;
  EXPECT_TRUE(parse_sfen(sfen, p, side_to_move, &error)) << sfen << ": " << error;
  return p;
}

bool same_position(const Position& a, const Position& b) {
  return std::memcmp(a.board, b.board, sizeof a.board) == 0 &&
         std::memcmp(a.hands, b.hands, sizeof a.hands) == 0 &&
         a.king_square[0] == b.king_square[0] && a.king_square[1] == b.king_square[1] &&
         a.board_key == b.board_key && a.hand_key == b.hand_key && a.material == b.material;
}
