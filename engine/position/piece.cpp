/*
 * Holds the lookup tables indexed by piece code and builds their signed forms from lists by piece
 * type. The three material tables can be changed at run time, and reset_piece_values puts them
 * back and moves the generation counter on, which tells users of derived values to recompute them.
 */
#include "position/piece.h"

namespace {
// Built-in material values by piece type 0..14.
constexpr int32_t BUILTIN_PIECE_VALUE[15] = {0, 87, 232, 257, 369, 444, 569, 642, 15000,
                                             534, 488, 519, 485, 827, 945};
// For types other than the king this is the piece's value plus that of its unpromoted form: FU 87
// + 87 = 174, TO 534 + 87 = 621.
constexpr int32_t BUILTIN_EXCHANGE_VALUE[15] = {0, 174, 464, 514, 738, 888, 1138, 1284, 15000,
                                                621, 720, 776, 854, 1396, 1587};
// Promoted value minus unpromoted value, e.g. FU 534 - 87 = 447; 0 where no promotion exists. A
// change to the piece values needs matching changes here and in the exchange values.
constexpr int32_t BUILTIN_PROMOTION_GAIN[15] = {0, 447, 256, 262, 116, 0, 258, 303, 0,
                                                0, 0, 0, 0, 0, 0};

// Mirrors each value with the opposite sign for WHITE: KA gives 569 at code 6 and -569 at code -6.
template <class T>
constexpr ByPieceCode<T> signed_table(const T (&by_type)[15]) {
  ByPieceCode<T> t{};
  for (int type = 0; type <= 14; ++type) {
    t[type] = by_type[type];
    t[-type] = -by_type[type];
  }
  return t;
}

constexpr ByPieceCode<int8_t> make_promote_piece() {
  constexpr int8_t promoted[15] = {0, 9, 10, 11, 12, 5, 13, 14, 8, 9, 10, 11, 12, 13, 14};
  ByPieceCode<int8_t> t{};
  for (int type = 0; type <= 14; ++type) {
    t[type] = promoted[type];
    t[-type] = static_cast<int8_t>(-promoted[type]);
  }
  return t;
}
}  // namespace

const ByPieceCode<int8_t> promote_piece = make_promote_piece();
// Promoted types share the slot of their base type. KI has no promoted form, so slot 4 is skipped
// between NG (3) and UM (5).
const int8_t hand_slot[15] = {-1, 0, 1, 2, 3, 4, 5, 6, -1, 0, 1, 2, 3, 5, 6};

ByPieceCode<int32_t> piece_value = signed_table(BUILTIN_PIECE_VALUE);
ByPieceCode<int32_t> exchange_value = signed_table(BUILTIN_EXCHANGE_VALUE);
ByPieceCode<int32_t> promotion_gain = signed_table(BUILTIN_PROMOTION_GAIN);

uint32_t piece_values_generation = 0;

void reset_piece_values() {
  ++piece_values_generation;
  piece_value = signed_table(BUILTIN_PIECE_VALUE);
  exchange_value = signed_table(BUILTIN_EXCHANGE_VALUE);
  promotion_gain = signed_table(BUILTIN_PROMOTION_GAIN);
}
