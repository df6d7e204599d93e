// Positions and line checks shared by the mate solver's tests.
#pragma once
#include <string>
#include <vector>

#include "position/position.h"

struct SidePosition {
  Position position;
  int side;  // to move
};

// Every `stride`-th position of tests/data/perft.txt (side to move set) and each position
// one legal move (any form) after it: rich in hands, promotions and checks.
std::vector<SidePosition> varied_positions(int stride);

// The moves of a list as identities (from, to, promote), sorted, for set comparisons.
std::vector<int> move_identities(const Move* list, int n);
