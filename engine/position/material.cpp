/*
 * Sums signed values: WHITE's negative codes select negative values, while its hand is subtracted
 * explicitly.
 */
#include "position/material.h"

int32_t compute_material(const Position& p) {
  int32_t material = 0;
  for (int sq = 0; sq < 81; ++sq) material += piece_value[p.board[sq]];
  for (int type = FU; type <= HI; ++type)
    material += (p.hands[type - 1] - p.hands[7 + type - 1]) * piece_value[type];
  return material;
}
