// One labelled position in 40 bytes, for shards of millions of positions.
//
// Layout (little-endian, no padding):
//    0 game    uint32    index of the game the position was reached from
//    4 label   int16     centipawns, BLACK's view (as in the text files)
//    6 ply     uint16    moves played before the position
//    8 kings   uint16    bits 0-12: BLACK's king square x 81 + WHITE's king square;
//                        bit 13: side to move (1 = WHITE); bits 14-15: GameResult
//   10 pieces  30 bytes  bit stream, bit i in bit i % 8 of byte i / 8
//
// The stream visits squares 0..80, skipping the kings: "0" for an empty square,
// else "1", the type's code (FU 0, KY 100, KE 101, GI 110, KI 1110, KA 11110,
// HI 11111), a promoted bit (not for KI) and a colour bit (1 = WHITE). Then the
// hands, type by type in that order, BLACK's count and then WHITE's, each as n
// ones and a closing zero, the zero left out when n is all that is left of the
// type. What follows from what was read is not written: once every piece is on
// the board the remaining squares are empty, and when only one type can still
// appear its code is left out. So the worst case, all 38 pieces on the board,
// takes 240 bits; pieces of neither hand nor board (composed positions) cost
// nothing. The bits after the hands are zero, so a position has one encoding.
#pragma once
#include <cstdint>
#include <string>

#include "position/position.h"

constexpr int PACKED_POSITION_BYTES = 40;
constexpr int PACKED_PIECE_BYTES = 30;  // the bit stream
constexpr int PACKED_PIECES_OFFSET = 10;

struct PackedPosition {
  uint8_t bytes[PACKED_POSITION_BYTES];
};
static_assert(sizeof(PackedPosition) == PACKED_POSITION_BYTES);
static_assert(PACKED_PIECES_OFFSET + PACKED_PIECE_BYTES == PACKED_POSITION_BYTES);

// The game's result from BLACK's view; UNKNOWN for a game not yet finished.
enum class GameResult : uint8_t { UNKNOWN = 0, BLACK_WIN = 1, WHITE_WIN = 2, DRAW = 3 };

// The text files' result (1 / -1 / 0 for BLACK) as a GameResult.
GameResult game_result_from_score(int black_score);
// "black-win", "white-win", "draw" or "unknown".
const char* game_result_name(GameResult r);

struct LabelledPositionRecord {
  Position position;  // king squares, keys and material set
  int side = 0;       // side to move
  int16_t label = 0;  // centipawns, BLACK's view
  uint16_t ply = 0;
  GameResult result = GameResult::UNKNOWN;
  uint32_t game = 0;
};

// The fault that makes `p` with `side` to move no legal position, or nullptr:
// position_is_ok's, or "side not to move in check". Needs init_geometry().
const char* legal_position_fault(const Position& p, int side);

// Packs a legal position; false, with the reason, when it is not one.
bool pack_position(const LabelledPositionRecord& r, PackedPosition* out, std::string* error);

// Packs without the legality test (kings, piece counts and field ranges are still
// needed to write the bits); for tests of what unpacking refuses.
bool encode_position(const LabelledPositionRecord& r, PackedPosition* out, std::string* error);

// Unpacks a record; false, with the reason, when its bits are malformed or do
// not give a legal position (`out` is then unspecified). Needs init_geometry()
// and the key table.
bool unpack_position(const PackedPosition& in, LabelledPositionRecord* out, std::string* error);
