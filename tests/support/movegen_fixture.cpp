/*
 * Builds sparse positions from named squares and converts moves to and from USI text, so that
 * generator tests can be written as tables. The geometry tables are filled during static
 * initialisation, and board_of loads the default keys before it hashes anything.
 */
#include "tests/support/movegen_fixture.h"

#include <gtest/gtest.h>

#include <cstring>

#include "movegen/geometry.h"
#include "position/keys.h"
#include "position/material.h"
#include "position/move_text.h"
#include "tests/support/test_keys.h"

namespace {
// Every test that builds a position gets the tables, even through position_from_sfen.
const bool geometry_at_start = (init_geometry(), true);
}  // namespace

// The digit is the file and the letter the rank counted from 1, so "5e" becomes make_square(5, 5).
// The name is not checked.
int square_of(const char* name) { return make_square(name[0] - '0', name[1] - 'a' + 1); }

Position board_of(std::initializer_list<PlacedPiece> pieces,
                  std::initializer_list<HandCount> hands) {
  use_default_test_keys();
  Position p;
  std::memset(&p, 0, sizeof p);
  for (const PlacedPiece& piece : pieces)
    p.board[square_of(piece.square)] = static_cast<int8_t>(piece.code);
  for (const HandCount& hand : hands) p.hands[hand.index] = static_cast<int8_t>(hand.count);
  // King squares, keys and material are derived from the board and hands, so they must follow the
  // last piece and hand count.
  find_king_squares(p);
  compute_keys(p);
  p.material = compute_material(p);
  return p;
}

Move usi_move(const char* text, int side, const Position& p) {
  Move m;
  bool ok = decode_usi_move(text, side, p, &m);
  EXPECT_TRUE(ok) << "cannot decode " << text;
  // The expectation does not stop the test, so the caller gets a recognisable empty move to go on
  // with.
  if (!ok) m.from = MOVE_NONE;
  return m;
}

std::string usi_list(const Move* list, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    if (i > 0) text += ' ';
    text += move_to_usi(list[i]);
  }
  return text;
}
