// Sides, piece codes and the per-piece material tables.
#pragma once
#include <cstdint>

constexpr int BLACK = 0;  // moves first, positive piece codes
constexpr int WHITE = 1;  // negative piece codes

enum PieceType : int {
  EMPTY = 0,
  FU = 1, KY, KE, GI, KI, KA, HI, OU,
  TO, NY, NK, NG, UM, RY,
};

// A table indexed by signed piece code -14..14 (negative for WHITE).
template <class T>
struct ByPieceCode {
  T cell[29];
  constexpr T& operator[](int code) { return cell[code + 14]; }
  constexpr const T& operator[](int code) const { return cell[code + 14]; }
};

// Code after promotion, same sign; KI, OU, promoted types and EMPTY map to themselves.
extern const ByPieceCode<int8_t> promote_piece;
// Hand index 0..6 that a captured piece of type 0..14 joins; -1 for EMPTY and OU.
extern const int8_t hand_slot[15];

// Material tables; param.h_ may rewrite them at load time (eval/), otherwise constant.
extern ByPieceCode<int32_t> piece_value;
extern ByPieceCode<int32_t> exchange_value;
extern ByPieceCode<int32_t> promotion_gain;

// Restores the built-in values of the three material tables.
void reset_piece_values();
// Changes whenever the material tables are set, so that what is derived from them can
// be kept until then.
extern uint32_t piece_values_generation;

// Square arithmetic: square = (rank - 1) * 9 + (9 - file).
constexpr int square_file(int sq) { return 9 - sq % 9; }
constexpr int square_rank(int sq) { return sq / 9 + 1; }
constexpr int make_square(int file, int rank) { return (rank - 1) * 9 + 9 - file; }
