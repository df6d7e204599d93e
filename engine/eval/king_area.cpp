/*
 * Scores each king's surroundings by hashing a box of squares and looking the hash up in a pattern
 * table. init_king_area must have built the boxes before a hash is taken. king_area_value hashes
 * both boxes from scratch, while king_area_value_after patches the previous board's hashes from a
 * memo; both end in value_of.
 */
#include "eval/king_area.h"

#include "eval/weights.h"
#include "position/keys.h"

KingAreaCells king_area_cells[2][81];

void init_king_area() {
  // BLACK looks two ranks ahead (up) and one behind, WHITE the mirror image;
  // rows top-down, columns left to right, off-board cells skipped.
  for (int sq = 0; sq < 81; ++sq) {
    const int r = sq / 9, c = sq % 9;
    for (int side = BLACK; side <= WHITE; ++side) {
      KingAreaCells& box = king_area_cells[side][sq];
      box = KingAreaCells{};
      // A king on 40 (row 4, column 4) gives BLACK rows 2 to 5 and columns 3 to 5, 12 cells; on 76
      // only rows 6 to 8 are on the board, 9 cells.
      const int first_row = side == BLACK ? r - 2 : r - 1;
      for (int row = first_row; row <= first_row + 3; ++row)
        for (int col = c - 1; col <= c + 1; ++col)
          if (row >= 0 && row < 9 && col >= 0 && col < 9) {
            box.cells[box.count++] = row * 9 + col;
            box.holds[row * 9 + col] = 1;
          }
    }
  }
}

namespace {
using BoxKeys = KingAreaMemo::Boxes;
constexpr uint64_t MEMO_MASK = KingAreaMemo::SLOTS - 1;
static_assert((KingAreaMemo::SLOTS & MEMO_MASK) == 0);

// Must give the same terms as the loops of king_area_key, because king_area_value_after XORs them
// into hashes built there. For WHITE, code -1 on cell 20 counts as code 1 on cell 60.
uint64_t cell_key(int side, int piece, int cell) {
  return side == 0 ? zobrist_keys[piece + 14][cell] : zobrist_keys[-piece + 14][80 - cell];
}

int32_t value_of(const Position& p, uint64_t black_key, uint64_t white_key) {
  int32_t v = 0;
  const KingAreaEntry& black_entry = king_area_table[king_area_slot(BLACK, p, black_key)];
  // Different keys can share a slot, so the whole key is compared; a box without a match adds 0.
  if (black_entry.key == black_key) v = black_entry.value;
  const KingAreaEntry& white_entry = king_area_table[king_area_slot(WHITE, p, white_key)];
  if (white_entry.key == white_key) v -= white_entry.value;
  return v;
}

BoxKeys& remember(KingAreaMemo& memo, const Position& p, uint64_t black_key, uint64_t white_key) {
  // Boards with equal masked bits displace one another; the stored board key tells them apart.
  BoxKeys& slot = memo.slots[p.board_key & MEMO_MASK];
  slot = BoxKeys{p.board_key, black_key, white_key};
  return slot;
}
}  // namespace

uint64_t king_area_key(int side, const Position& p) {
  uint64_t key = 0;
  const KingAreaCells& box = king_area_cells[side][p.king_square[side]];
  if (side == BLACK) {
    for (int i = 0; i < box.count; ++i) {
      const int c = box.cells[i];
      key ^= zobrist_keys[p.board[c] + 14][c];
    }
  } else {
    for (int i = 0; i < box.count; ++i) {
      const int c = box.cells[i];
      key ^= zobrist_keys[-p.board[c] + 14][80 - c];
    }
  }
  return key;
}

int32_t king_area_slot(int side, const Position& p, uint64_t key) {
  const int king = side == BLACK ? p.king_square[BLACK] : 80 - p.king_square[WHITE];
  return king * KING_AREA_BUCKET_STRIDE + static_cast<int32_t>(key & KING_AREA_BUCKET_MASK);
}

int32_t king_area_value(const Position& p) {
  if (king_area_in_use == 0) return 0;
  return value_of(p, king_area_key(BLACK, p), king_area_key(WHITE, p));
}

int32_t king_area_value_after(const Position& p, const Position& previous, const Move& m,
                              KingAreaMemo& memo) {
  if (king_area_in_use == 0) return 0;
  const BoxKeys& mine = memo.slots[p.board_key & MEMO_MASK];
  if (mine.board == p.board_key) return value_of(p, mine.black, mine.white);
  const BoxKeys& before = memo.slots[previous.board_key & MEMO_MASK];
  if (before.board != previous.board_key) {
    const BoxKeys& keys = remember(memo, p, king_area_key(BLACK, p), king_area_key(WHITE, p));
    return value_of(p, keys.black, keys.white);
  }
  // Copied by value, because remember() below overwrites the slot `before` refers to when both
  // boards map to it.
  uint64_t keys[2] = {before.black, before.white};
  for (int side = 0; side < 2; ++side) {
    const int king = p.king_square[side];
    if (king != previous.king_square[side]) {
      keys[side] = king_area_key(side, p);
      continue;
    }
    // A null move changes no square; a drop only its destination.
    if (m.from == MOVE_NONE) continue;
    const uint8_t* in_box = king_area_cells[side][king].holds;
    // XOR takes the old content out and puts the new in, so captures and promotions need no case
    // of their own.
    if (in_box[m.to])
      keys[side] ^= cell_key(side, previous.board[m.to], m.to) ^ cell_key(side, p.board[m.to], m.to);
    // The vacated square still counts, since king_area_key hashes empty cells too.
    if (m.from >= 0 && in_box[m.from])
      keys[side] ^=
          cell_key(side, previous.board[m.from], m.from) ^ cell_key(side, p.board[m.from], m.from);
  }
  remember(memo, p, keys[0], keys[1]);
  return value_of(p, keys[0], keys[1]);
}

void clear_king_area_memo(KingAreaMemo& memo) {
  for (BoxKeys& slot : memo.slots) slot = BoxKeys{};
}
