// SFEN text of a position (board, side to move, hands, move number), for tests and tools.
#pragma once
#include <string>
#include <string_view>

#include "position/position.h"

// Reads "BOARD SIDE HANDS [MOVE_NUMBER]", e.g.
// "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1". On success sets
// `p` (king squares, keys and material included) and *side_to_move, and returns true.
// On any fault (syntax, piece counts, missing kings, hand counts out of 1..18, a
// position that fails position_is_ok) leaves `p` unchanged, puts a message into
// *error (when not null) and returns false.
bool parse_sfen(std::string_view sfen, Position& p, int* side_to_move, std::string* error);

// SFEN text of `p` with `side_to_move` and move number 1; hands in the order
// R B G S N L P, BLACK's first.
std::string to_sfen(const Position& p, int side_to_move);
