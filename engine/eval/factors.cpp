/*
 * Numbers the parameters that the learned pair and two-king tables are summed from, and tells
 * which of them belong to a given table entry. init_factor_layout runs build_tables once: it
 * decodes the feature numbers into kind and square, then goes through the groups in order, gives
 * each class of equivalent entries the next free index and writes that index into lookup tables.
 * The accessors at the end only read these tables, so that call must come first. The tables hold
 * parameter indexes, not weights, and an entry left at 0 adds nothing.
 */
#include "eval/factors.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>

#include "eval/features.h"
#include "eval/stage.h"

namespace {
// Board kinds of pair features: 0..8 the list owner's pieces, 9..17 the enemy's.
constexpr int BOARD_KINDS = 18;
// The position in this array is the kind. TO, NY, NK and NG are absent because their feature bases
// equal KI's, so they are counted as KI.
constexpr int KIND_TYPES[9] = {FU, KY, KE, GI, KI, KA, UM, HI, RY};
constexpr int HAND_LIMIT[7] = {18, 4, 4, 4, 4, 2, 2};
constexpr int SPAN = 17;  // offsets -8..8

// Lowest square a piece of `type` can stand on when it belongs to the side
// seen as BLACK (pawns and lances never on the last rank, knights never on
// the last two), and the mirror bound for the other side's pieces.
int lowest_square(int type) { return type == KE ? 18 : (type == FU || type == KY) ? 9 : 0; }
int highest_square(int type) { return type == KE ? 62 : (type == FU || type == KY) ? 71 : 80; }

struct FeatureInfo {
  int8_t kind = -1;    // board kind, -1 for a hand count or an impossible number
  int8_t square = -1;  // board square
  bool possible = false;
};

// Numbers that decode_features does not reach keep the defaults: kind -1 and not possible.
FeatureInfo pair_info[PAIR_FEATURES];
int16_t pair_mirror[PAIR_FEATURES];
FeatureInfo two_king_info[TWO_KING_FEATURES];
int16_t two_king_mirror[TWO_KING_FEATURES];

std::vector<PairFactors> pair_table;   // by triangle element
std::vector<KingFactors> king_table;   // [k][a]
// King pair: cells 0 (outside the window) .. KING_PAIR_SLOTS - 1.
constexpr int KING_PAIR_SLOTS = 1 + BOARD_KINDS * KING_PAIR_CELLS;
std::vector<int16_t> king_cell_table;  // [k][a]
std::vector<int32_t> king_pair_table;  // [cell a][cell b]
std::vector<int32_t> piece_table;      // [f]
std::vector<int32_t> own_king_table;   // [k1][f]
std::vector<int32_t> other_king_table; // [k2][f]
std::vector<int32_t> both_kings_table; // [k1][k2][f]
FactorLayout layout;
std::once_flag built;

void decode_features() {
  for (int h = 0; h < 7; ++h)
    for (int c = 0; c <= HAND_LIMIT[h]; ++c) {
      pair_info[pair_hand_own[h] + c].possible = true;
      pair_info[pair_hand_enemy[h] + c].possible = true;
      two_king_info[two_king_hand_base[h + 1] + c].possible = true;
    }
  for (int i = 0; i < 9; ++i) {
    const int t = KIND_TYPES[i];
    // The lower bound also keeps the blocks apart, since they overlap in the impossible squares.
    // Enemy FU fills 162 to 162 + 71 = 233 and own KY has base 225, so its first number is 225 + 9
    // = 234; starting at square 0 would overwrite enemy FU entries.
    for (int s = lowest_square(t); s < 81; ++s) {
      pair_info[pair_base_own[t] + s] = {static_cast<int8_t>(i), static_cast<int8_t>(s), true};
      two_king_info[two_king_base[t] + s] = {static_cast<int8_t>(i), static_cast<int8_t>(s), true};
    }
    for (int s = 0; s <= highest_square(t); ++s)
      pair_info[pair_base_enemy[t] + s] = {static_cast<int8_t>(9 + i), static_cast<int8_t>(s), true};
  }
  for (int a = 0; a < PAIR_FEATURES; ++a) {
    const FeatureInfo& x = pair_info[a];
    // Swaps the square and keeps the base: own FU on square 9 is 81 + 9 = 90, its mirror on square
    // 17 is 98. Hand counts have no square and are their own image.
    pair_mirror[a] = static_cast<int16_t>(x.kind < 0 ? a : a - x.square + mirror_square(x.square));
  }
  for (int f = 0; f < TWO_KING_FEATURES; ++f) {
    const FeatureInfo& x = two_king_info[f];
    two_king_mirror[f] =
        static_cast<int16_t>(x.kind < 0 ? f : f - x.square + mirror_square(x.square));
  }
}

// Dense numbering of canonical keys: the first key of each mirror class gets
// the next parameter index.
struct Numbering {
  std::vector<int32_t> index;
  int32_t next;
  Numbering(size_t keys, int32_t first) : index(keys, -1), next(first) {}
  // Gives the same index for the same key, so callers must pass the smallest key of the class;
  // otherwise its members would get separate parameters. Keys that are never asked for use up no
  // index.
  int32_t operator()(int64_t canonical) {
    int32_t& slot = index[static_cast<size_t>(canonical)];
    if (slot < 0) slot = next++;
    return slot;
  }
};

// Packs two kinds and an offset into one number, dy and dx shifted from -8..8 to 0..16. Kinds 0
// and 1 with dy -1 and dx 2 give ((0 * 18 + 1) * 17 + 7) * 17 + 10 = 418.
int shape_key(int ka, int kb, int dy, int dx) {
  return ((ka * BOARD_KINDS + kb) * SPAN + dy + 8) * SPAN + dx + 8;
}
int row(int s) { return s / 9; }
int col(int s) { return s % 9; }

void build_tables() {
  decode_features();
  int32_t next = 1;  // 0 is the null parameter
  // Pair: PP over mirror classes of the triangle element.
  layout.group_begin[GROUP_PAIR] = next;
  pair_table.assign(PAIR_TRIANGLE, PairFactors{0, 0});
  {
    Numbering number(PAIR_TRIANGLE, next);
    for (int a = 0; a < PAIR_FEATURES; ++a) {
      if (!pair_info[a].possible) continue;
      for (int b = 0; b <= a; ++b) {
        if (!pair_info[b].possible) continue;
        const int32_t t = pair_index(a, b);
        // Mirroring can reverse which feature is larger: FU on 9 and 10 become 17 and 16. This
        // relies on pair_index accepting its arguments in either order.
        pair_table[t].pair = number(std::min(t, pair_index(pair_mirror[a], pair_mirror[b])));
      }
    }
    // Hands the running count to the next group, which keeps the groups contiguous.
    next = number.next;
  }
  // Pair shape: two distinct board pieces by kinds and offset.
  layout.group_begin[GROUP_PAIR_SHAPE] = next;
  {
    Numbering number(BOARD_KINDS * BOARD_KINDS * SPAN * SPAN, next);
    for (int a = 0; a < PAIR_FEATURES; ++a) {
      const FeatureInfo& x = pair_info[a];
      if (x.kind < 0) continue;
      // Stops before a, so diagonal elements keep shape 0.
      for (int b = 0; b < a; ++b) {
        const FeatureInfo& y = pair_info[b];
        if (y.kind < 0) continue;
        const int dy = row(y.square) - row(x.square), dx = col(y.square) - col(x.square);
        // The same two pieces can be read from either one, which negates the offset, and in the
        // mirror, which negates dx. The smallest of the four keys stands for all of them.
        const int key = std::min({shape_key(x.kind, y.kind, dy, dx), shape_key(x.kind, y.kind, dy, -dx),
                                  shape_key(y.kind, x.kind, -dy, -dx), shape_key(y.kind, x.kind, -dy, dx)});
        pair_table[pair_index(a, b)].shape = number(key);
      }
    }
    next = number.next;
  }
  // King piece: KP[k][a], diagonal.
  layout.group_begin[GROUP_KING_PIECE] = next;
  king_table.assign(81 * PAIR_FEATURES, KingFactors{0, 0});
  {
    Numbering number(81 * PAIR_FEATURES, next);
    for (int k = 0; k < 81; ++k)
      for (int a = 0; a < PAIR_FEATURES; ++a) {
        if (!pair_info[a].possible) continue;
        // King and piece are mirrored together. A hand count is its own image, so kings on squares
        // 0 and 8 share its factor.
        const int key = std::min(k * PAIR_FEATURES + a, mirror_square(k) * PAIR_FEATURES + pair_mirror[a]);
        king_table[k * PAIR_FEATURES + a].king_piece = number(key);
      }
    next = number.next;
  }
  // King shape: a board piece by its kind and offset to the king, diagonal.
  layout.group_begin[GROUP_KING_SHAPE] = next;
  {
    Numbering number(BOARD_KINDS * SPAN * SPAN, next);
    for (int k = 0; k < 81; ++k)
      for (int a = 0; a < PAIR_FEATURES; ++a) {
        const FeatureInfo& x = pair_info[a];
        if (x.kind < 0) continue;
        const int dy = row(x.square) - row(k), dx = col(x.square) - col(k);
        // Taking the absolute dx merges the mirror images: -3 and 3 both give 11 in the last
        // place.
        const int key = (x.kind * SPAN + dy + 8) * SPAN + std::abs(dx) + 8;
        king_table[k * PAIR_FEATURES + a].king_shape = number(key);
      }
    next = number.next;
  }
  // King pair: two board pieces in the window around the king, each by its
  // kind and offset. Cells hold (dy + AHEAD) x width + dx + SIDE; the mirror
  // image flips dx.
  layout.group_begin[GROUP_KING_PAIR] = next;
  {
    constexpr int WIDTH = 2 * KING_PAIR_SIDE + 1;
    king_cell_table.assign(81 * PAIR_FEATURES, 0);
    for (int k = 0; k < 81; ++k)
      for (int a = 0; a < PAIR_FEATURES; ++a) {
        const FeatureInfo& x = pair_info[a];
        if (x.kind < 0) continue;
        const int dy = row(x.square) - row(k), dx = col(x.square) - col(k);
        if (dy < -KING_PAIR_AHEAD || dy > KING_PAIR_BEHIND || std::abs(dx) > KING_PAIR_SIDE) continue;
        // Own GI (kind 3) straight ahead of the king, dy -1 and dx 0, gets 1 + 3 * 63 + 3 * 9 + 0
        // + 4 = 221. The leading 1 keeps 0 free for features outside the window.
        king_cell_table[k * PAIR_FEATURES + a] = static_cast<int16_t>(
            1 + x.kind * KING_PAIR_CELLS + (dy + KING_PAIR_AHEAD) * WIDTH + dx + KING_PAIR_SIDE);
      }
    const auto mirror_cell = [](int c) {
      const int offset = (c - 1) % KING_PAIR_CELLS, dx = offset % WIDTH - KING_PAIR_SIDE;
      // Moves the cell from dx to -dx within its row: cell 283, with dx -1, becomes 285.
      return c - 2 * dx;
    };
    king_pair_table.assign(static_cast<size_t>(KING_PAIR_SLOTS) * KING_PAIR_SLOTS, 0);
    Numbering number(static_cast<size_t>(KING_PAIR_SLOTS) * KING_PAIR_SLOTS, next);
    for (int ca = 1; ca < KING_PAIR_SLOTS; ++ca)
      for (int cb = 1; cb < KING_PAIR_SLOTS; ++cb) {
        // Two pieces never share a square, and the king's own square holds neither.
        const int sa = (ca - 1) % KING_PAIR_CELLS, sb = (cb - 1) % KING_PAIR_CELLS;
        if (sa == sb || sa == KING_PAIR_AHEAD * WIDTH + KING_PAIR_SIDE ||
            sb == KING_PAIR_AHEAD * WIDTH + KING_PAIR_SIDE)
          continue;
        const int ma = mirror_cell(ca), mb = mirror_cell(cb);
        const int key = std::min({ca * KING_PAIR_SLOTS + cb, cb * KING_PAIR_SLOTS + ca,
                                  ma * KING_PAIR_SLOTS + mb, mb * KING_PAIR_SLOTS + ma});
        // Both orders of a pair are stored, so king_pair_factor needs no sorting. Row and column 0
        // are never filled, which makes a piece outside the window yield the null parameter.
        king_pair_table[static_cast<size_t>(ca) * KING_PAIR_SLOTS + cb] = number(key);
      }
    next = number.next;
  }
  // Two-king factors.
  piece_table.assign(TWO_KING_FEATURES, 0);
  own_king_table.assign(81 * TWO_KING_FEATURES, 0);
  other_king_table.assign(81 * TWO_KING_FEATURES, 0);
  both_kings_table.assign(81 * 81 * TWO_KING_FEATURES, 0);
  layout.group_begin[GROUP_PIECE] = next;
  {
    Numbering number(TWO_KING_FEATURES, next);
    for (int f = 0; f < TWO_KING_FEATURES; ++f)
      if (two_king_info[f].possible) piece_table[f] = number(std::min<int>(f, two_king_mirror[f]));
    next = number.next;
  }
  for (int group : {GROUP_OWN_KING, GROUP_OTHER_KING}) {
    layout.group_begin[group] = next;
    std::vector<int32_t>& table = group == GROUP_OWN_KING ? own_king_table : other_king_table;
    Numbering number(81 * TWO_KING_FEATURES, next);
    for (int k = 0; k < 81; ++k)
      for (int f = 0; f < TWO_KING_FEATURES; ++f)
        if (two_king_info[f].possible)
          table[k * TWO_KING_FEATURES + f] = number(std::min(
              k * TWO_KING_FEATURES + f, mirror_square(k) * TWO_KING_FEATURES + two_king_mirror[f]));
    next = number.next;
  }
  layout.group_begin[GROUP_BOTH_KINGS] = next;
  {
    Numbering number(81 * 81 * TWO_KING_FEATURES, next);
    for (int k1 = 0; k1 < 81; ++k1)
      for (int k2 = 0; k2 < 81; ++k2)
        for (int f = 0; f < TWO_KING_FEATURES; ++f) {
          // Both kings are given in the same view, so equal squares cannot occur and their entries
          // stay 0.
          if (!two_king_info[f].possible || k1 == k2) continue;
          const int key = (k1 * 81 + k2) * TWO_KING_FEATURES + f;
          const int mirrored = (mirror_square(k1) * 81 + mirror_square(k2)) * TWO_KING_FEATURES +
                               two_king_mirror[f];
          both_kings_table[key] = number(std::min(key, mirrored));
        }
    next = number.next;
  }
  // The last three groups need no lookup table; their parameters are addressed as group begin plus
  // slot.
  layout.group_begin[GROUP_PIECE_VALUE] = next;
  next += PIECE_VALUE_COUNT;
  layout.group_begin[GROUP_STAGE] = next;
  next += STAGE_KINDS;
  layout.group_begin[GROUP_SIDE_TO_MOVE] = next;
  next += 2;
  // The end of the last group is also the total parameter count that size() returns.
  layout.group_begin[GROUP_COUNT] = next;
}
}  // namespace

static_assert(STAGE_KINDS == PIECE_VALUE_COUNT, "a late value per piece value");

const int PIECE_VALUE_TYPES[PIECE_VALUE_COUNT] = {FU, KY, KE, GI, KI, KA, HI, TO, NY, NK, NG, UM, RY};

const char* factor_group_name(int group) {
  // Must stay in the order of FactorGroup, which indexes it.
  static const char* const names[GROUP_COUNT] = {"pair",        "pair-shape", "king-piece", "king-shape",
                                                 "king-pair",   "piece",      "own-king",   "other-king",
                                                 "both-kings",  "piece-value", "stage",      "side-to-move"};
  return group >= 0 && group < GROUP_COUNT ? names[group] : "?";
}

int FactorLayout::group_of(int32_t index) const {
  // Only the upper ends are compared, so index 0 is reported as the first group, and an index at
  // or past size() gives GROUP_COUNT.
  for (int g = 0; g < GROUP_COUNT; ++g)
    if (index < group_begin[g + 1]) return g;
  return GROUP_COUNT;
}

// Concurrent first callers wait until the tables are complete.
void init_factor_layout() { std::call_once(built, build_tables); }
const FactorLayout& factor_layout() { return layout; }
// Here and below the arguments are not range checked, and before init_factor_layout the vectors
// are empty.
const PairFactors& pair_factors(int32_t t) { return pair_table[static_cast<size_t>(t)]; }
const KingFactors& king_factors(int k, int a) { return king_table[k * PAIR_FEATURES + a]; }
int king_pair_cell(int k, int a) { return king_cell_table[k * PAIR_FEATURES + a]; }
int32_t king_pair_factor(int cell_a, int cell_b) {
  return king_pair_table[static_cast<size_t>(cell_a) * KING_PAIR_SLOTS + cell_b];
}
TwoKingFactors two_king_factors(int k1, int k2, int f) {
  return {piece_table[f], own_king_table[k1 * TWO_KING_FEATURES + f],
          other_king_table[k2 * TWO_KING_FEATURES + f],
          both_kings_table[(k1 * 81 + k2) * TWO_KING_FEATURES + f]};
}
int mirror_pair_feature(int a) { return pair_mirror[a]; }
int mirror_two_king_feature(int f) { return two_king_mirror[f]; }
bool pair_feature_possible(int a) { return pair_info[a].possible; }
bool two_king_feature_possible(int f) { return two_king_info[f].possible; }
