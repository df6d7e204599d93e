// The learned evaluation weights: the layout of the weight file fv.bin and the
// tables that point into it.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr int PAIR_FEATURES = 1476;     // pair-feature numbers 0..1475
constexpr int TWO_KING_FEATURES = 738;  // two-king feature numbers 0..737
// Elements of one king square's pair triangle in fv.bin (b <= a): 1476 x 1477 / 2.
constexpr int32_t PAIR_TRIANGLE = PAIR_FEATURES * (PAIR_FEATURES + 1) / 2;
static_assert(PAIR_TRIANGLE == 1090026);

// King-area pattern table: 81 buckets of 16,384 slots; bucket s starts at slot
// s x 16,383, so neighbouring buckets share one slot.
constexpr int32_t KING_AREA_BUCKET_STRIDE = 16383;
constexpr int32_t KING_AREA_BUCKET_MASK = 0x3FFF;
constexpr int32_t KING_AREA_SLOTS = 80 * KING_AREA_BUCKET_STRIDE + 16384;
static_assert(KING_AREA_SLOTS == 1327024);

// Layout (16 bytes, stored verbatim as fv.bin section 3):
//   0 key    uint64  XOR of the Zobrist keys of the box's cells
//   8 value  int32   weight in 1/32 material points
//  12 unused         never read
struct KingAreaEntry {
  uint64_t key;
  int32_t value;
  int32_t unused;
};
static_assert(sizeof(KingAreaEntry) == 16);
static_assert(offsetof(KingAreaEntry, value) == 8);

// fv.bin: three little-endian sections, back to back, no header.
constexpr uint64_t PAIR_SECTION_BYTES = 81ull * PAIR_TRIANGLE * 2;
constexpr uint64_t TWO_KING_SECTION_BYTES = 81ull * 81 * TWO_KING_FEATURES * 2;
constexpr uint64_t KING_AREA_SECTION_BYTES = uint64_t{KING_AREA_SLOTS} * sizeof(KingAreaEntry);
constexpr uint64_t WEIGHT_FILE_BYTES =
    PAIR_SECTION_BYTES + TWO_KING_SECTION_BYTES + KING_AREA_SECTION_BYTES;
static_assert(WEIGHT_FILE_BYTES == 207500632);

// The three tables point into one block laid out as fv.bin (eval/weight_image.h);
// they are null until weights are loaded or filled, and read-only afterwards.
//
// Pair weights, symmetric in the two features, kept in the file's triangle
// form: the weight of features a and b (b <= a) for king square k is element
// pair_row_start(a) + b of pair_triangle(k). Half the memory of a full square,
// and nothing to expand at load time.
extern const int16_t* piece_pair_weights;  // 81 x PAIR_TRIANGLE
// [BLACK king square][WHITE king square][two-king feature], as stored.
extern const int16_t (*two_king_weights)[81][TWO_KING_FEATURES];
extern const KingAreaEntry* king_area_table;  // KING_AREA_SLOTS entries
// 0 when the table comes from a weight file whose king-area section holds no value, so
// that every box scores 0 and need not be hashed; 1 otherwise (a block that tools and
// tests fill themselves always counts as in use).
extern int32_t king_area_in_use;

constexpr int32_t pair_row_start(int a) { return a * (a + 1) / 2; }
inline const int16_t* pair_triangle(int k) {
  return piece_pair_weights + static_cast<std::ptrdiff_t>(k) * PAIR_TRIANGLE;
}
// Element of features a and b in either order.
constexpr int32_t pair_index(int a, int b) {
  return a >= b ? pair_row_start(a) + b : pair_row_start(b) + a;
}
inline int32_t pair_weight(int k, int a, int b) { return pair_triangle(k)[pair_index(a, b)]; }

// 1 once the weights are in memory (from the file, or from a test fill).
extern int32_t eval_loaded;
