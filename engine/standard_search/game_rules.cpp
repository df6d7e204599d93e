/*
 * Judges outcomes that hang on the line played or on the pieces' places. find_repetition compares
 * the newest entry of a line with older ones, while can_declare holds the count from
 * declaration_points against the limit of the given rule. These functions only read their inputs
 * and keep nothing between calls.
 */
#include "standard_search/game_rules.h"

#include "position/piece.h"

SearchOptions search_options;

Repetition find_repetition(const LineEntry* line, int at, int side, int reach) {
  const LineEntry& now = line[at];
  const int8_t* mine = now.hands + 7 * side;
  const int8_t* theirs = now.hands + 7 * (1 - side);
  const int last = at - reach < 0 ? 0 : at - reach;
  // A board needs two moves by each side to come back, so the walk starts four plies back; steps
  // of two keep the same side to move. With at 10 and reach 5, last is 5 and only entry 6 is
  // tried.
  for (int j = at - 4; j >= last; j -= 2) {
    const LineEntry& then = line[j];
    if (then.board_key != now.board_key) continue;
    bool more = false, fewer = false, theirs_same = true;
    for (int k = 0; k < 7; ++k) {
      if (mine[k] > then.hands[7 * side + k]) more = true;
      if (mine[k] < then.hands[7 * side + k]) fewer = true;
      theirs_same = theirs_same && theirs[k] == then.hands[7 * (1 - side) + k];
    }
    if (more && !fewer) return Repetition::SUPERIOR;
    if (fewer && !more) return Repetition::INFERIOR;
    // A composed position may hold pieces of neither hand: both hands must agree.
    if (more || fewer || !theirs_same) continue;
    // The same position: was every move of one side since then a check?
    bool they_checked = true, we_checked = true;
    // Entry j is left out, since a check standing there was given before the cycle began.
    for (int k = j + 2; k <= at; k += 2) they_checked = they_checked && line[k].in_check;
    for (int k = j + 1; k < at; k += 2) we_checked = we_checked && line[k].in_check;
    if (they_checked) return Repetition::WIN;
    if (we_checked) return Repetition::LOSS;
    return Repetition::DRAW;
  }
  return Repetition::NONE;
}

int declaration_points(int side, const Position& p) {
  const int king = p.king_square[side];
  const int rank = square_rank(king);
  const bool in_camp = side == BLACK ? rank <= 3 : rank >= 7;
  if (king < 0 || !in_camp) return -1;
  int pieces = 0, points = 0;
  const int first = side == BLACK ? 0 : 54;
  for (int sq = first; sq < first + 27; ++sq) {
    const int code = p.board[sq];
    if (code == 0 || (code > 0) != (side == BLACK)) continue;
    const int type = code < 0 ? -code : code;
    if (type == OU) continue;
    ++pieces;
    points += type == KA || type == HI || type == UM || type == RY ? 5 : 1;
  }
  if (pieces < 10) return -1;
  const int8_t* hand = p.hands + 7 * side;
  // Pieces in hand add points but do not count toward the ten above.
  for (int k = 0; k < 7; ++k) points += hand[k] * (k >= 5 ? 5 : 1);
  return points;
}

bool can_declare(int side, const Position& p, bool in_check, EnteringKingRule rule) {
  if (rule == EnteringKingRule::NONE || in_check) return false;
  const int points = declaration_points(side, p);
  if (points < 0) return false;
  if (rule == EnteringKingRule::POINTS_24) return points >= 31;
  // All pieces but the kings total 54 points (4 x 5 + 34 x 1), so the two sides cannot reach 28
  // and 27 at once.
  return points >= (side == BLACK ? 28 : 27);
}
