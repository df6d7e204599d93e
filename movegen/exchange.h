// Static exchange evaluation on the destination square of a move.
#pragma once
#include "position/position.h"

// Balance, in exchange_value units and for `side`, of playing `m` and then letting both
// sides recapture on m.to with their cheapest attacker (recapturers assumed to promote
// when they can) until one has no attacker or 10 recaptures have been made. Legality is
// ignored. Reads from/to/promote of `m`; the whole position is restored before return.
int static_exchange(int side, Position& p, const Move& m);

struct AttackMap;
// static_exchange(side, p, m) for many moves of `side` in one position: `enemy` is the
// attack map of the opponent of side in p (build_attack_map). A move onto a square the
// opponent attacks neither now nor through the square the move leaves is answered
// without playing the exchange.
int static_exchange(int side, Position& p, const Move& m, const AttackMap& enemy);
