// The squares one side's pieces attack, for answering many attack questions about one
// position at the price of one pass over the board.
#pragma once
#include <cstdint>

#include "position/position.h"

// One flag per square: 1 when a piece of the side reaches the square in one move on the
// board it was built from (own pieces' squares included: those it defends).
struct AttackMap {
  uint8_t attacked[81];
};

// Fills `map` for the pieces of `attacker` on p's board. attacked[sq] is 1 exactly when
// find_attacker(1 - attacker, p, sq) != -1.
void build_attack_map(int attacker, const Position& p, AttackMap& map);
