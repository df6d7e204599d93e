/*
 * Builds whole positions for tests from SFEN text, piece lists, another position or a sequence of
 * moves. The helpers that write the board directly recompute king squares, keys and material
 * afterwards, while the replay relies on make_move to carry the position forward.
 */
#include "tests/support/test_positions.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "position/keys.h"
#include "position/make_move.h"
#include "position/material.h"
#include "position/move_text.h"
#include "position/sfen.h"
#include "position/start_position.h"

Position position_from_sfen(const char* sfen, int* side_to_move) {
  Position p;
  // Filled before parsing so that the failure path does not return an uninitialised position.
  set_start_position(p);
  std::string error;
  EXPECT_TRUE(parse_sfen(sfen, p, side_to_move, &error)) << sfen << ": " << error;
  return p;
}

Position position_with(std::initializer_list<std::pair<int, int>> pieces,
                       std::initializer_list<std::pair<int, int>> hands) {
  Position p;
  std::memset(p.board, 0, sizeof p.board);
  std::memset(p.hands, 0, sizeof p.hands);
  // The kings go down first, so an entry in pieces for square 76 or 4 replaces that king.
  p.board[76] = OU;
  p.board[4] = -OU;
  for (auto [sq, code] : pieces) p.board[sq] = static_cast<int8_t>(code);
  for (auto [index, count] : hands) p.hands[index] = static_cast<int8_t>(count);
  find_king_squares(p);
  compute_keys(p);
  p.material = compute_material(p);
  return p;
}

Position mirror_position(const Position& p) {
  Position m = p;
  // Square s goes to 80 - s and the sign flips the colour: OU on 76 becomes -OU on 4. Reading from
  // p, not m, keeps squares already written from being read again.
  for (int s = 0; s < 81; ++s) m.board[80 - s] = static_cast<int8_t>(-p.board[s]);
  for (int h = 0; h < 7; ++h) {
    m.hands[h] = p.hands[7 + h];
    m.hands[7 + h] = p.hands[h];
  }
  find_king_squares(m);
  compute_keys(m);
  m.material = compute_material(m);
  return m;
}

Position position_after_usi(const std::vector<std::string>& moves, int* side_to_move) {
  Position p;
  set_start_position(p);
  int side = BLACK;
  for (const std::string& word : moves) {
    Move m;
    // Each word is decoded in the position left by the previous moves. On a bad word, the position
    // and side after the last good move are returned.
    if (!decode_usi_move(word, side, p, &m)) {
      ADD_FAILURE() << "not a USI move: " << word;
      break;
    }
    make_move(side, p, m);
    side = 1 - side;
  }
  if (side_to_move != nullptr) *side_to_move = side;
  return p;
}
