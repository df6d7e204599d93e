// The text opening book that shogi engines share: a first line "#YANEURAOU-DB2016 1.00",
// then for each position a line "sfen BOARD SIDE HANDS PLY" followed by one line per
// candidate move, "MOVE PONDER VALUE DEPTH COUNT" (USI moves, PONDER "none" when there is
// none, VALUE in centipawns for the side to move). Lines starting with # or // are comments.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "position/move.h"
#include "position/position.h"

constexpr std::string_view TEXT_BOOK_HEADER = "#YANEURAOU-DB2016 1.00";

struct TextBookMove {
  Move move;    // legal in its position; piece set for a board move
  Move ponder;  // legal after the move, or from = MOVE_NONE
  int32_t value = 0;
  int32_t depth = 0;
  int64_t count = 0;
};

struct TextBookPosition {
  Position position;
  int side = 0;
  int ply = 1;  // the game ply the SFEN gives (1 for the start)
  std::vector<TextBookMove> moves;
};

// True when `text` begins with the header's first word (a byte order mark before it
// allowed), so that the engine can tell a text book from a book.bin.
bool is_text_book(std::string_view text);

// The positions of a text book, in file order. A position given twice takes the moves of
// both lines; a move given twice for a position keeps its first line. Problems are
// appended to `notes` as "line N: ..." and leave out what they concern: a bad header, a
// position that does not parse (its moves with it), a move line before any position,
// a move that is not legal in its position, a bad number; a ponder move that is not
// legal after its move becomes none. Fields after COUNT are ignored; missing PONDER,
// VALUE, DEPTH or COUNT read as none and 0. Needs the key table and geometry.
std::vector<TextBookPosition> read_text_book(std::string_view text,
                                             std::vector<std::string>* notes);

// The text of `positions` with the header: positions sorted by their SFEN, each with its
// moves in the order given.
std::string write_text_book(const std::vector<TextBookPosition>& positions);
