// Consistency check of a Position, for tests, tools and debug builds.
#pragma once
#include "position/position.h"

// Checks one named invariant at a time, in this order: "board codes" (-14..14),
// "hand counts" (0..18), "piece counts" (exactly one king each; board plus hands
// at most 18 FU, 4 KY/KE/GI/KI, 2 KA/HI, promoted pieces included), "king squares",
// "dead piece" (a pawn, lance or knight where it can never move), "two pawns on a
// file" (unpromoted, one side), "keys" and "material" (equal to full recomputation).
// Returns nullptr when all hold, else the name of the first broken one.
const char* position_is_ok(const Position& p);
