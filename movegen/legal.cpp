/*
 * Filters pseudo-legal moves by trying them on the board and looking for an attacker of the
 * mover's king. The generator is chosen by whether the king is in check, and the same flag goes to
 * the safety test, whose shortcuts depend on it.
 */
#include "movegen/legal.h"

#include "movegen/attacks.h"
#include "movegen/evasions.h"
#include "movegen/geometry.h"
#include "movegen/moves.h"

bool leaves_king_safe(int side, Position& p, const Move& m, bool in_check) {
  const int king = p.king_square[side];
  const int to = m.to;
  // Without check only the king's own moves and pieces leaving the king's lines matter.
  if (m.from < 0) {
    if (!in_check) return true;
    const int8_t saved = p.board[to];
    // A drop carries minus its piece type in from, so for type 1 from is -1: BLACK places 1 and
    // WHITE places -1.
    p.board[to] = static_cast<int8_t>(side == BLACK ? -m.from : m.from);
    const bool safe = find_attacker(side, p, king) == -1;
    p.board[to] = saved;
    return safe;
  }
  const int from = m.from;
  const bool king_move = from == king;
  if (!in_check && !king_move && line_relation[side][king][from] == 0) return true;
  const int8_t saved_to = p.board[to], saved_from = p.board[from];
  // The piece is put down unpromoted even when m promotes: it only blocks or captures here, and
  // its own type cannot affect attacks on its king.
  p.board[to] = saved_from;
  p.board[from] = 0;
  // king_square is not updated by the trial move, so a king move has to be tested on its
  // destination.
  const bool safe = find_attacker(side, p, king_move ? to : king) == -1;
  p.board[to] = saved_to;
  p.board[from] = saved_from;
  return safe;
}

int generate_legal_moves(int side, const Position& p, Move* list) {
  // The safety test writes to the board, so it gets a copy and p stays untouched.
  Position work = p;
  Move pseudo[MOVE_BUFFER_CAPACITY];
  const bool in_check = find_attacker(side, work, work.king_square[side]) != -1;
  const int count = in_check ? generate_evasions(side, work, pseudo)
                             : generate_moves(side, work, pseudo, MOVE_BUFFER_CAPACITY);
  int n = 0;
  for (int i = 0; i < count && n < MAX_MOVES; ++i)
    if (leaves_king_safe(side, work, pseudo[i], in_check)) {
      Move& out = list[n++];
      out.from = pseudo[i].from;
      out.to = pseudo[i].to;
      out.piece = pseudo[i].piece;
      out.promote = pseudo[i].promote;
    }
  return n;
}

bool is_legal_move(int side, const Position& p, const Move& m) {
  Move legal[MAX_MOVES];
  const int n = generate_legal_moves(side, p, legal);
  for (int i = 0; i < n; ++i)
    if (same_move(legal[i], m)) return true;
  return false;
}
