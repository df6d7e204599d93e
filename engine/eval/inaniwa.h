// The inaniwa formation (the opponent's pawns all left at home): while the think
// step has seen it, the evaluation adds penalties that keep our knights and some
// pawns off the squares where such a formation catches them.
#pragma once
#include <cstdint>

#include "position/position.h"

// 0: no formation; 1: the opponent is WHITE (BLACK's pieces are penalised);
// 2: the opponent is BLACK. Set by the think step, read by the evaluation.
extern int32_t inaniwa_mode;

// The penalties of `mode` (1 or 2) for p, BLACK's view, 1/32 material points.
int32_t inaniwa_penalty(const Position& p, int mode);
