// Static exchange evaluation on the destination square of a move.
#pragma once
#include <cstdint>

#include "movegen/geometry.h"
#include "movegen/square_set.h"
#include "position/position.h"

// Balance, in exchange_value units and for `side`, of playing `m` and then letting both
// sides recapture on m.to with their cheapest attacker (recapturers assumed to promote
// when they can) until one has no attacker or 10 recaptures have been made. Legality is
// ignored. Reads from/to/promote of `m`; the whole position is restored before return.
int static_exchange(int side, Position& p, const Move& m);

// The squares of the pieces that attack along rook lines (rook, dragon, lance) and along
// bishop lines (bishop, horse), either side's: a ray with none of them has no attacker.
struct LinePieces {
  SquareSet rook;
  SquareSet bishop;
};
LinePieces line_pieces_of(const int8_t* board);

struct AttackMap;
// static_exchange(side, p, m) for many moves of `side` in one position: `enemy` is the
// attack map of the opponent of side in p (build_attack_map). A move onto a square the
// opponent attacks neither now nor through the square the move leaves is answered
// without playing the exchange.
int static_exchange(int side, Position& p, const Move& m, const AttackMap& enemy);

// One side's attackers of an exchange square, each ranked as the exchange takes them:
// exchange value x 64 + place in the scan order (neighbours by ascending square, then
// the knight cells, then the rays in order), so the smallest rank goes first. A slider
// next to the square is listed once, as a neighbour: each square is listed at most once.
struct ExchangeAttackers {
  int count;  // set by whoever fills the lists; the room past it is a play-out's scratch
  int32_t rank[24];
  int8_t square[24];
  int8_t ray[24];  // direction of the square from the exchange square, -1 for a knight cell

  void add(int32_t r, int sq, int dir) {
    rank[count] = r;
    square[count] = static_cast<int8_t>(sq);
    ray[count] = static_cast<int8_t>(dir);
    ++count;
  }
};

// static_exchange for many moves in one position: the attackers of each destination
// square are found once and shared by every move onto it. The position must not
// change while this is in use.
class ExchangeSquares {
 public:
  explicit ExchangeSquares(const Position& p);
  // static_exchange(side, p, m).
  int value(int side, const Move& m);
  // static_exchange(side, p, m, enemy).
  int value(int side, const Move& m, const AttackMap& enemy);
  // value(side, m, enemy) where it needs no play-out (the opponent attacks m.to neither
  // now nor through m.from): true with *v set; false when value(side, m) has to be played.
  bool quick_value(int side, const Move& m, const AttackMap& enemy, int* v) const;
  // A bound that value(side, m) never exceeds for any move m of `side` onto `to` that
  // takes nothing, found without looking at the exchange: as if the mover were the
  // cheapest piece and gained the best promotion, and every recapture of ours took the
  // opponent's dearest piece with our best promotion.
  int quiet_ceiling(int side, int to) {
    const int king = p_.king_square[1 - side];
    if (king >= 0 && neighbour_sets[to].has(king)) return KING_CAN_TAKE;
    if (quiet_ceiling_ < 0) prepare_ceiling();
    return quiet_ceiling_;
  }
  // What quiet_ceiling says when the opponent's king could join the exchange: no bound
  // worth the name.
  static constexpr int KING_CAN_TAKE = 1 << 30;

 private:
  const Position& p_;
  SquareSet occupied_;
  LinePieces lines_;
  SquareSet known_;  // squares whose attackers_ are filled
  ExchangeAttackers attackers_[81][2];
  SquareSet dropped_[2];      // by side: squares whose after_drop_ is filled
  int32_t after_drop_[2][81];  // the recaptures after a drop there (see play_recaptures)
  void prepare_ceiling();
  int quiet_ceiling_ = -1;  // -1 until known
};
