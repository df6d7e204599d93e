// Scores of the standard mode's search: material points (a pawn is piece_value[FU]),
// from the side to move's point of view, with mates as distances from the root.
#pragma once
#include <cstdint>

constexpr int MAX_SEARCH_PLY = 128;  // the deepest ply a search line may reach

constexpr int VALUE_DRAW = 0;
constexpr int VALUE_MATE = 32000;
constexpr int VALUE_INFINITE = 32001;
constexpr int VALUE_NONE = 32002;  // "no value": never a search result
// At or beyond these a value is a mate found within the search's reach.
constexpr int VALUE_MATE_IN_MAX = VALUE_MATE - 2 * MAX_SEARCH_PLY;
constexpr int VALUE_MATED_IN_MAX = -VALUE_MATE_IN_MAX;
// Evaluations are held inside this, so that they never pass for a mate.
constexpr int VALUE_EVAL_LIMIT = 20000;
// The same board with more in hand: a win short of a mate (as the tournament search scores it).
constexpr int VALUE_SUPERIOR = 12345;

// Mate for the side to move `ply` plies from the root, and mated at that ply.
constexpr int mate_in(int ply) { return VALUE_MATE - ply; }
constexpr int mated_in(int ply) { return -VALUE_MATE + ply; }
constexpr bool is_mate_value(int v) { return v >= VALUE_MATE_IN_MAX || v <= VALUE_MATED_IN_MAX; }

// The table holds mates as distances from the stored node, the search as distances from
// the root: the two conversions between them.
constexpr int value_to_table(int v, int ply) {
  return v >= VALUE_MATE_IN_MAX ? v + ply : v <= VALUE_MATED_IN_MAX ? v - ply : v;
}
constexpr int value_from_table(int v, int ply) {
  return v >= VALUE_MATE_IN_MAX ? v - ply : v <= VALUE_MATED_IN_MAX ? v + ply : v;
}
