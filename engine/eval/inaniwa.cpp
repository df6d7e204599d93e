#include "eval/inaniwa.h"

int32_t inaniwa_mode = 0;

namespace {
// Pieces the engine avoids while the opponent plays an inaniwa formation.
// Mode 1 penalises BLACK's piece on black_square, mode 2 WHITE's on
// white_square (the mirror image) with the opposite sign.
struct InaniwaPenalty {
  int8_t black_square;
  int8_t white_square;
  int8_t type;
  int32_t penalty;  // what mode 1 adds
};
constexpr InaniwaPenalty INANIWA_PENALTIES[13] = {
    {73, 7, KE, -70000},  {45, 35, KE, -70000}, {47, 33, KE, -30000}, {79, 1, KE, -70000},
    {60, 20, KE, -30000}, {62, 18, KE, -70000}, {37, 43, KE, -70000}, {43, 37, KE, -70000},
    {39, 41, KE, -10000}, {41, 39, KE, -10000}, {58, 22, FU, -70000}, {49, 31, FU, -70000},
    {40, 40, FU, -70000},
};
}  // namespace

int32_t inaniwa_penalty(const Position& p, int mode) {
  int32_t sum = 0;
  for (const InaniwaPenalty& line : INANIWA_PENALTIES) {
    if (mode == 1 && p.board[line.black_square] == line.type) sum += line.penalty;
    if (mode == 2 && p.board[line.white_square] == -line.type) sum -= line.penalty;
  }
  return sum;
}
