#include "movegen/exchange.h"

#include <cstdlib>

#include "movegen/attacks.h"

namespace {
constexpr int MAX_RECAPTURES = 10;

inline int value_of(int code) { return std::abs(exchange_value[code]); }
inline int gain_of(int code) { return std::abs(promotion_gain[code]); }
}  // namespace

int static_exchange(int side, Position& p, const Move& m) {
  // 1. Save the whole position.
  const Position saved = p;
  const int to = m.to;

  // 2. Play the move on the board only.
  int gain = 0;
  int at_risk = 0;
  if (m.from < 0) {
    int code = side == BLACK ? -m.from : m.from;
    p.board[to] = static_cast<int8_t>(code);
    at_risk = value_of(code);
  } else {
    int code = p.board[m.from];
    if (p.board[to] != 0) gain = value_of(p.board[to]);
    at_risk = value_of(code);
    if (m.promote) {
      gain += gain_of(code);
      at_risk += gain_of(code);
    }
    p.board[to] = static_cast<int8_t>(code);
    p.board[m.from] = 0;
  }

  // 3. The mover's piece stands on the square.
  int sign = 1;
  int defender = side;
  int16_t attackers[32];
  // 4. Alternate recaptures with the cheapest attacker.
  for (int steps = 0; steps < MAX_RECAPTURES;) {
    int n = collect_attackers(defender, p, to, attackers);
    if (n == 0) break;
    gain = at_risk - gain;
    int chosen = attackers[0];
    int chosen_value = value_of(p.board[chosen]);
    for (int i = 1; i < n; ++i) {
      int v = value_of(p.board[attackers[i]]);
      if (v < chosen_value) {
        chosen = attackers[i];
        chosen_value = v;
      }
    }
    const int code = p.board[chosen];
    at_risk = chosen_value;
    bool zone = code > 0 ? (chosen < 27 || to < 27) : (chosen > 53 || to > 53);
    if (zone) {
      at_risk += gain_of(code);
      gain += gain_of(code);
    }
    p.board[to] = static_cast<int8_t>(code);
    p.board[chosen] = 0;
    sign = -sign;
    ++steps;
    defender = 1 - defender;
  }

  // 5. Restore and report for the mover.
  p = saved;
  return sign * gain;
}
