// The quiet position behind a position with captures pending: the end of the
// principal line of a capture search valued by material alone. Training on
// it matches the labels (which are quiescence values) to a position whose
// static value means the same thing.
#pragma once
#include "position/position.h"

struct QuietLeaf {
  Position position;
  int side;   // side to move in it
  int plies;  // captures between the root and the leaf
};

// Searches captures only (losing exchanges skipped, at most `max_plies`
// deep, stand pat allowed everywhere; a side in check stops the line) from
// `p` with `side` to move. Pre: zobrist keys set, both kings on the board.
QuietLeaf quiet_leaf(const Position& p, int side, int max_plies = 8);
