#include "position/make_move.h"

#include "position/keys.h"

int make_move(int side, Position& p, const Move& m) {
  const int to = m.to;
  if (m.from < 0) {
    // Drop: material and king squares do not change.
    const int type = -m.from;
    const int i = side * 7 + (type - 1);
    // 1. Take the piece out of the hand.
    p.hand_key ^= hand_cell_key(p.hands[i], 81 + i);
    --p.hands[i];
    p.hand_key ^= hand_cell_key(p.hands[i], 81 + i);
    // 2. Put it on the empty destination.
    p.board_key ^= board_cell_key(p.board[to], to);
    p.board[to] = static_cast<int8_t>(side == BLACK ? type : -type);
    p.board_key ^= board_cell_key(p.board[to], to);
    return 0;
  }

  const int from = m.from;
  const int captured = p.board[to];
  // 1. The destination gets the moving piece, promoted if asked.
  p.board_key ^= board_cell_key(p.board[to], to);
  if (m.promote) {
    p.material += promotion_gain[p.board[from]];
    p.board[to] = promote_piece[p.board[from]];
  } else {
    p.board[to] = p.board[from];
  }
  p.board_key ^= board_cell_key(p.board[to], to);
  // 2. The origin becomes empty.
  p.board_key ^= board_cell_key(p.board[from], from);
  p.board[from] = EMPTY;
  p.board_key ^= board_cell_key(EMPTY, from);
  // 3. A captured piece joins the mover's hand unpromoted (a king joins none).
  if (captured != EMPTY) {
    const int h = hand_slot[captured < 0 ? -captured : captured];
    if (h >= 0) {
      const int i = side * 7 + h;
      p.hand_key ^= hand_cell_key(p.hands[i], 81 + i);
      ++p.hands[i];
      p.hand_key ^= hand_cell_key(p.hands[i], 81 + i);
    }
    p.material -= exchange_value[captured];
  }
  // 4. Follow the mover's king.
  if (p.board[to] == OU || p.board[to] == -OU) p.king_square[side] = static_cast<int8_t>(to);
  return 0;
}
