// Positions prepared for training: the features the evaluation sums, taken
// from the evaluation's own feature walk, plus the target win probability.
#pragma once
#include <cstdint>
#include <vector>

#include "position/position.h"
#include "eval/factors.h"

struct TrainingSample {
  uint32_t offset;   // first feature in TrainingSet::features
  uint8_t count;     // pair features per list
  uint8_t black_king, white_king;
  uint8_t two_king_black, two_king_white;  // two-king features of each side
  int8_t pieces[PIECE_VALUE_COUNT];  // BLACK's minus WHITE's count, board and hand
  int8_t result;     // game result for BLACK: 1, 0 or -1; NO_RESULT when not used
  int8_t side;       // side to move
  uint8_t progress;  // stage_progress (eval/stage.h)
  float label;       // centipawns, BLACK's view
};

struct TrainingSet {
  std::vector<TrainingSample> samples;
  // Per sample: the BLACK list, the WHITE list (both sorted ascending), then
  // the two-king features of BLACK's pieces and of WHITE's pieces.
  std::vector<uint16_t> features;
  // `side` is to move in `p`: the position evaluated, not the one labelled.
  void add(const Position& p, int side, float label, int result);
  size_t size() const { return samples.size(); }
  const uint16_t* black_list(const TrainingSample& s) const { return &features[s.offset]; }
  const uint16_t* white_list(const TrainingSample& s) const { return black_list(s) + s.count; }
  const uint16_t* two_king_black(const TrainingSample& s) const { return white_list(s) + s.count; }
  const uint16_t* two_king_white(const TrainingSample& s) const {
    return two_king_black(s) + s.two_king_black;
  }
};
