// The king-area term: a pattern table looked up by the hash of the box of squares
// around each king. Values are from BLACK's point of view in 1/32 material points.
#pragma once
#include <cstdint>

#include "position/move.h"
#include "position/position.h"

// The on-board squares of the box around a king; only the first `count` are meaningful.
struct KingAreaCells {
  int32_t count;
  int32_t cells[25];
  uint8_t holds[81];  // 1 for the squares among `cells`
};

// [side][king square]: the box hashed by king_area_value.
extern KingAreaCells king_area_cells[2][81];

// Builds king_area_cells; the pattern table is left as it is.
void init_king_area();

// The hash of the box around `side`'s king: for WHITE, the box of the rotated,
// colour-swapped position, so one table serves both kings.
uint64_t king_area_key(int side, const Position& p);
// The pattern-table slot that king_area_key(side, p) == key is looked up in.
int32_t king_area_slot(int side, const Position& p, uint64_t key);

// The king-area term: BLACK's matching slot value minus WHITE's. Pre: weights loaded.
int32_t king_area_value(const Position& p);

// The box hashes of recent boards, by board key: a search path and its siblings
// fit many times over.
struct KingAreaMemo {
  struct Boxes {
    uint64_t board = 0;  // board key of the board they belong to
    uint64_t black = 0;
    uint64_t white = 0;
  };
  static constexpr int SLOTS = 4096;
  Boxes slots[SLOTS];
};

// king_area_value(p) for p reached from `previous` by `m` (a null move too). The box
// hashes of recent boards are remembered, so that a step hashes again only the squares
// it changes, and a box afresh only when its king moved. Reads and fills `memo`.
int32_t king_area_value_after(const Position& p, const Position& previous, const Move& m,
                              KingAreaMemo& memo);

// Forgets the remembered box hashes (with the evaluation cache).
void clear_king_area_memo(KingAreaMemo& memo);
