// Small positions and move-list text for the move-generation tests.
#pragma once
#include <initializer_list>
#include <string>
#include <utility>

#include "position/position.h"

// A piece on a square named in USI ("5e"), with its signed code.
struct PlacedPiece {
  const char* square;
  int code;
};
// A hand count: hand index 0..13 (BLACK FU..HI, then WHITE FU..HI) and the count.
struct HandCount {
  int index;
  int count;
};

// USI square name ("9a" -> 0, "1i" -> 80).
int square_of(const char* name);

// A position holding only `pieces` and `hands`; king squares, keys (default test
// keys) and material are set.
Position board_of(std::initializer_list<PlacedPiece> pieces,
                  std::initializer_list<HandCount> hands = {});

// The move `text` decoded for `side` in `p` (a failed decode is a test failure and gives
// MOVE_NONE).
Move usi_move(const char* text, int side, const Position& p);

// The records as space-separated USI texts, in list order.
std::string usi_list(const Move* list, int count);

// A table row: the whole list a generator gives for `side` in `position`, in order.
struct ListCase {
  const char* name;
  Position position;
  int side;
  const char* expected;
};

// A table row: the value a function gives for `move` of `side` in `position`.
struct MoveCase {
  const char* name;
  Position position;
  int side;
  const char* move;
  int expected;
};
