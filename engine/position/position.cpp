/*
 * Locates both kings by a full board scan; a missing king leaves -1, and of duplicates the highest
 * square wins.
 */
#include "position/position.h"

void find_king_squares(Position& p) {
  p.king_square[BLACK] = -1;
  p.king_square[WHITE] = -1;
  for (int sq = 0; sq < 81; ++sq) {
    if (p.board[sq] == OU) p.king_square[BLACK] = static_cast<int8_t>(sq);
    if (p.board[sq] == -OU) p.king_square[WHITE] = static_cast<int8_t>(sq);
  }
}
