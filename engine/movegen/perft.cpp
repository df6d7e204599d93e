/*
 * Perft walks the tree of legal moves and counts its leaves, either with the generators' moves
 * alone or with the omitted non-promoting forms added. Each node takes pseudo-legal candidates,
 * drops those that leave the king attacked, and recurses on a copy of the position. The root
 * functions list and divide the same moves, so their counts add up to the plain perft.
 */
#include "movegen/perft.h"

#include <algorithm>
#include <vector>

#include "movegen/attacks.h"
#include "movegen/evasions.h"
#include "movegen/legal.h"
#include "movegen/moves.h"
#include "position/make_move.h"

namespace {
// Pseudo-legal candidates of the node: evasions in check, else every move.
inline int candidates(int side, Position& p, bool in_check, Move* list) {
  return in_check ? generate_evasions(side, p, list)
                  : generate_moves(side, p, list, MOVE_BUFFER_CAPACITY);
}

// Both forms empty the same origin and fill the same target, so the king safety found for the
// promoting move holds for this one too.
inline Move unpromoted(const Move& m) {
  Move plain = m;
  plain.promote = 0;
  return plain;
}

// `list` holds one MOVE_BUFFER_CAPACITY list per remaining ply.
template <PerftMoves WHICH>
uint64_t count_sequences(int side, Position& p, int depth, Move* list) {
  const bool in_check = find_attacker(side, p, p.king_square[side]) != -1;
  const int n = candidates(side, p, in_check, list);
  uint64_t nodes = 0;
  if (depth == 1) {
    // The last ply is counted without making the moves: a legal move adds 1, or 2 when its
    // non-promoting form is added.
    for (int i = 0; i < n; ++i)
      if (leaves_king_safe(side, p, list[i], in_check))
        nodes += 1 + (WHICH == PerftMoves::ALL_FORMS && list[i].promote &&
                      has_unpromoted_form(side, p, list, i));
    return nodes;
  }
  for (int i = 0; i < n; ++i) {
    if (!leaves_king_safe(side, p, list[i], in_check)) continue;
    Position child = p;
    make_move(side, child, list[i]);
    // The child writes into the next list of the buffer, because this node's list is still being
    // read.
    nodes += count_sequences<WHICH>(1 - side, child, depth - 1, list + MOVE_BUFFER_CAPACITY);
    if (WHICH == PerftMoves::ALL_FORMS && list[i].promote &&
        has_unpromoted_form(side, p, list, i)) {
      // The first make_move changed `child`, so the second form needs a fresh copy.
      child = p;
      make_move(side, child, unpromoted(list[i]));
      nodes += count_sequences<WHICH>(1 - side, child, depth - 1, list + MOVE_BUFFER_CAPACITY);
    }
  }
  return nodes;
}

uint64_t count_after(int side, Position& p, int depth, Move* lists, PerftMoves which) {
  if (depth == 0) return 1;
  return which == PerftMoves::ALL_FORMS
             ? count_sequences<PerftMoves::ALL_FORMS>(side, p, depth, lists)
             : count_sequences<PerftMoves::GENERATED>(side, p, depth, lists);
}
}  // namespace

uint64_t perft(int side, Position& p, int depth, PerftMoves moves) {
  if (depth <= 0) return 1;
  // One list per ply: depth 3 needs 3 x 1024 records.
  std::vector<Move> lists(static_cast<size_t>(depth) * MOVE_BUFFER_CAPACITY);
  return count_after(side, p, depth, lists.data(), moves);
}

int with_unpromoted_forms(int side, const Position& p, const Move* legal, int n, Move* out) {
  int count = 0;
  for (int i = 0; i < n; ++i) {
    // The test reads legal[i - 1] as well, so it needs the untouched input list, not the growing
    // output.
    if (has_unpromoted_form(side, p, legal, i)) out[count++] = unpromoted(legal[i]);
    out[count++] = legal[i];
  }
  return count;
}

int perft_moves(int side, const Position& p, Move* list, PerftMoves which) {
  Move legal[MAX_MOVES];
  const int n_legal = generate_legal_moves(side, p, legal);
  if (which == PerftMoves::ALL_FORMS) return with_unpromoted_forms(side, p, legal, n_legal, list);
  std::copy(legal, legal + n_legal, list);
  return n_legal;
}

int perft_divide(int side, Position& p, int depth, Move* moves, uint64_t* counts,
                 PerftMoves which) {
  const int n = perft_moves(side, p, moves, which);
  std::vector<Move> lists(static_cast<size_t>(depth) * MOVE_BUFFER_CAPACITY);
  for (int i = 0; i < n; ++i) {
    Position child = p;
    make_move(side, child, moves[i]);
    // At depth 1 nothing is left to play and each count is 1.
    counts[i] = count_after(1 - side, child, depth - 1, lists.data(), which);
  }
  return n;
}
