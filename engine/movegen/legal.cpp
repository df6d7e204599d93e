/*
 * Filters generated moves down to those that leave the mover's king unattacked, by playing each on
 * a scratch board and looking for an attacker. Whether the side is in check is found once per
 * position; it selects the generator and the shortcuts of the safety test. The two legality
 * queries search the resulting list.
 */
#include "movegen/legal.h"

#include "movegen/attacks.h"
#include "movegen/evasions.h"
#include "movegen/geometry.h"
#include "movegen/move_record.h"
#include "movegen/moves.h"

bool leaves_king_safe(int side, Position& p, const Move& m, bool in_check) {
  const int king = p.king_square[side];
  const int to = m.to;
  if (m.from < 0) {
    // Without check a drop is always safe.
    if (!in_check) return true;
    const int8_t saved = p.board[to];
    p.board[to] = static_cast<int8_t>(side == BLACK ? -m.from : m.from);
    const bool safe = find_attacker(side, p, king) == -1;
    p.board[to] = saved;
    return safe;
  }
  const int from = m.from;
  const bool king_move = from == king;
  // Without check a non-king move can only open the king's line through its origin.
  const bool one_line = !in_check && !king_move;
  // A king on 40 and a piece on 21 share no line, so lifting that piece uncovers nothing.
  if (one_line && line_relation[side][king][from] == 0) return true;
  const int8_t saved_to = p.board[to], saved_from = p.board[from];
  p.board[to] = saved_from;
  p.board[from] = 0;
  // king_square still holds the old square, so a king move is tested on its target.
  const bool safe = one_line ? ray_attacker(side, p, king, direction_toward(king, from)) == -1
                             : find_attacker(side, p, king_move ? to : king) == -1;
  p.board[to] = saved_to;
  p.board[from] = saved_from;
  return safe;
}

// The caller's list needs room for MAX_MOVES entries.
int generate_legal_moves(int side, const Position& p, Move* list) {
  Position work = p;
  Move pseudo[MOVE_BUFFER_CAPACITY];
  const bool in_check = find_attacker(side, work, work.king_square[side]) != -1;
  const int count = in_check ? generate_evasions(side, work, pseudo)
                             : generate_moves(side, work, pseudo, MOVE_BUFFER_CAPACITY);
  int n = 0;
  for (int i = 0; i < count && n < MAX_MOVES; ++i)
    if (leaves_king_safe(side, work, pseudo[i], in_check))
      put_move(list + n++, pseudo[i].from, pseudo[i].to, pseudo[i].piece, pseudo[i].promote);
  return n;
}

bool is_legal_move(int side, const Position& p, const Move& m) {
  Move legal[MAX_MOVES];
  const int n = generate_legal_moves(side, p, legal);
  for (int i = 0; i < n; ++i)
    if (same_move(legal[i], m)) return true;
  return false;
}

// Relies on the unpromoted twin, if listed, standing directly before the promoted move.
bool has_unpromoted_form(int side, const Position& p, const Move* list, int i) {
  const Move& m = list[i];
  if (m.from < 0 || !m.promote) return false;
  if (i > 0 && list[i - 1].from == m.from && list[i - 1].to == m.to && !list[i - 1].promote)
    return false;
  const int type = p.board[m.from] < 0 ? -p.board[m.from] : p.board[m.from];
  const bool last_rank = side == BLACK ? m.to < 9 : m.to >= 72;
  return type == KA || type == HI || ((type == FU || type == KY) && !last_rank);
}

bool is_legal_by_rules(int side, const Position& p, const Move& m) {
  Move legal[MAX_MOVES];
  const int n = generate_legal_moves(side, p, legal);
  for (int i = 0; i < n; ++i) {
    if (same_move(legal[i], m)) return true;
    // Both forms occupy the same squares, so the promoted one's king safety holds for the other.
    if (m.from >= 0 && !m.promote && legal[i].from == m.from && legal[i].to == m.to &&
        has_unpromoted_form(side, p, legal, i))
      return true;
  }
  return false;
}
