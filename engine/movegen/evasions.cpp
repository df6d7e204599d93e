#include "movegen/evasions.h"

#include "movegen/attacks.h"
#include "movegen/drops.h"
#include "movegen/geometry.h"
#include "movegen/move_record.h"

namespace {
// Writes a move with the promotion forms of p = rule(from) | rule(to): 0 plain,
// 1 plain then promoting, 2 or 3 promoting only.
inline int put_with_forms(Move* out, int side, int from, int to, int code) {
  int type = code < 0 ? -code : code;
  int rule = promotion_rule[side][type][from] | promotion_rule[side][type][to];
  if (rule == 0) {
    put_move(out, from, to, code, 0);
    return 1;
  }
  if (rule == 1) {
    put_move(out, from, to, code, 0);
    put_move(out + 1, from, to, code, 1);
    return 2;
  }
  put_move(out, from, to, code, 1);
  return 1;
}

inline bool is_own(int side, int code) { return side == BLACK ? code > 0 : code < 0; }

// King moves from `king_sq` to squares not holding an own piece and not attacked with the
// king lifted off its square. Returns the number written.
int gen_king_evasions(int side, Position& p, int king_sq, Move* out) {
  // 1. Lift the king so that sliders through its square are seen.
  const int8_t king = p.board[king_sq];
  p.board[king_sq] = 0;
  // 2. Keep the targets that are not own pieces and not attacked.
  int n = 0;
  const SquareList& targets = step_targets[side][STEP_KING][king_sq];
  for (int i = 0; i < targets.count; ++i) {
    int to = targets.squares[i];
    if (is_own(side, p.board[to])) continue;
    if (find_attacker(side, p, to) != -1) continue;
    put_move(out + n++, king_sq, to, king, 0);
  }
  // 3. Put the king back.
  p.board[king_sq] = king;
  return n;
}
}  // namespace

int gen_moves_to(int side, const Position& p, int target, Move* out) {
  int n = 0;
  // 1. Step movers (also sliders next to the target on their line).
  const SquareList& near = near_squares[1 - side][target];
  for (int i = 0; i < near.count; ++i) {
    int cell = near.squares[i];
    int code = p.board[cell];
    if (!is_own(side, code)) continue;
    int type = code < 0 ? -code : code;
    if (type == OU || !step_attack[side][type][cell][target]) continue;
    n += put_with_forms(out + n, side, cell, target, code);
  }
  // 2. Sliders further along the rays (the adjacent cell was a step cell above).
  for (int dir = 0; dir < 8; ++dir) {
    const int cell = ray_attacker(1 - side, p, target, dir);
    if (cell >= 0 && cell != rays[dir][target].squares[0])
      n += put_with_forms(out + n, side, cell, target, p.board[cell]);
  }
  return n;
}

int gen_block_drops(int side, const Position& p, Move* out, const int8_t* block, int count) {
  const int8_t pawn = side == BLACK ? FU : -FU;
  bool pawn_file[9] = {};
  if (p.hands[side == BLACK ? FU - 1 : 7 + FU - 1] > 0)
    for (int sq = 0; sq < 81; ++sq)
      if (p.board[sq] == pawn) pawn_file[sq % 9] = true;
  int8_t empty[81];
  int empty_count = 0;
  for (int i = 0; i < count; ++i)
    if (p.board[block[i]] == 0) empty[empty_count++] = block[i];
  // Room for every drop, so the list is never cut.
  const int room = 7 * empty_count;
  return side == BLACK ? drops::put_drops<BLACK>(p, pawn_file, empty, empty_count, out, room)
                       : drops::put_drops<WHITE>(p, pawn_file, empty, empty_count, out, room);
}

int generate_evasions(int side, Position& p, Move* list) {
  // 1. Find the checker.
  const int k = p.king_square[side];
  const int q = find_attacker(side, p, k);
  if (q == -1) return 0;
  // 2. King moves; 3. captures of the checker.
  int n = gen_king_evasions(side, p, k, list);
  n += gen_moves_to(side, p, q, list + n);
  // 4. Block squares between the checker and the king, ascending (walked from the lower
  //    square); none for a knight or an adjacent checker.
  int8_t block[8];
  int count = 0;
  const int lo = q < k ? q : k, hi = q < k ? k : q;
  if (line_relation[side][lo][hi]) {
    const SquareList& ray = rays[direction_toward(lo, hi)][lo];
    for (int i = 0; ray.squares[i] != hi; ++i) block[count++] = ray.squares[i];
  }
  for (int i = 0; i < count; ++i) n += gen_moves_to(side, p, block[i], list + n);
  // 5. Drops onto the block squares.
  n += gen_block_drops(side, p, list + n, block, count);
  return n;
}
