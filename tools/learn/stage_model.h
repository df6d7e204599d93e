// The game-stage and side-to-move terms of a training sample (eval/stage.h),
// BLACK's view like the rest of the model: a late value counts s per BLACK
// piece and -s per WHITE one; the tempo terms count +1 and +s when BLACK is to
// move, -1 and -s when WHITE is. STAGE_FULL is a power of two, so every
// coefficient is exact in a float and the fixed-point gradient sums of the
// streamed trainer stay exact.
#pragma once
#include "eval/factors.h"
#include "eval/stage.h"
#include "tools/learn/training_set.h"

template <class Visit>
inline void visit_stage_terms(const TrainingSample& s, Visit&& visit) {
  const float stage = static_cast<float>(s.progress) / STAGE_FULL;
  if (stage != 0)
    for (int i = 0; i < PIECE_VALUE_COUNT; ++i)
      if (s.pieces[i] != 0) visit(stage_factor(i), static_cast<float>(s.pieces[i]) * stage);
  const float sign = s.side == BLACK ? 1.0f : -1.0f;
  visit(side_to_move_factor(0), sign);
  if (stage != 0) visit(side_to_move_factor(1), sign * stage);
}
