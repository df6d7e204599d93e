#include "position/position_ok.h"

#include <initializer_list>

#include "position/keys.h"
#include "position/material.h"

namespace {
// How many pieces of each unpromoted type 1..8 a full set holds.
constexpr int PIECE_LIMIT[9] = {0, 18, 4, 4, 4, 4, 2, 2, 2};

// Unpromoted type 1..8 of a piece type 1..14.
int base_type(int type) { return type == OU ? OU : hand_slot[type] + 1; }

// True when a piece of `code` on `sq` has no square left to move to.
bool is_dead(int code, int sq) {
  const int rank = square_rank(sq);
  const int forward_rank = code > 0 ? rank : 10 - rank;  // 1 = the mover's last rank
  const int type = code > 0 ? code : -code;
  if (type == FU || type == KY) return forward_rank == 1;
  if (type == KE) return forward_rank <= 2;
  return false;
}
}  // namespace

const char* position_is_ok(const Position& p) {
  for (int sq = 0; sq < 81; ++sq)
    if (p.board[sq] < -RY || p.board[sq] > RY) return "board codes";
  for (int i = 0; i < 14; ++i)
    if (p.hands[i] < 0 || p.hands[i] > 18) return "hand counts";

  // Pieces of each unpromoted type on the board and in both hands; kings per side.
  int count[9] = {};
  int kings[2] = {};
  for (int sq = 0; sq < 81; ++sq) {
    const int code = p.board[sq];
    if (code == EMPTY) continue;
    const int type = code > 0 ? code : -code;
    ++count[base_type(type)];
    if (type == OU) ++kings[code > 0 ? BLACK : WHITE];
  }
  for (int i = 0; i < 14; ++i) count[i % 7 + 1] += p.hands[i];
  if (kings[BLACK] != 1 || kings[WHITE] != 1) return "piece counts";
  for (int type = FU; type <= OU; ++type)
    if (count[type] > PIECE_LIMIT[type]) return "piece counts";

  for (int side : {BLACK, WHITE}) {
    const int sq = p.king_square[side];
    if (sq < 0 || sq > 80 || p.board[sq] != (side == BLACK ? OU : -OU)) return "king squares";
  }

  for (int sq = 0; sq < 81; ++sq)
    if (p.board[sq] != EMPTY && is_dead(p.board[sq], sq)) return "dead piece";

  for (int file = 1; file <= 9; ++file) {
    int pawns[2] = {};
    for (int rank = 1; rank <= 9; ++rank) {
      const int code = p.board[make_square(file, rank)];
      if (code == FU) ++pawns[BLACK];
      if (code == -FU) ++pawns[WHITE];
    }
    if (pawns[BLACK] > 1 || pawns[WHITE] > 1) return "two pawns on a file";
  }

  Position full = p;
  compute_keys(full);
  if (full.board_key != p.board_key || full.hand_key != p.hand_key) return "keys";
  if (compute_material(p) != p.material) return "material";
  return nullptr;
}
