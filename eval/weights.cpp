#include "eval/weights.h"

#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "eval/piece_value_file.h"
#include "position/piece.h"

static_assert(std::endian::native == std::endian::little,
              "fv.bin is read straight into the tables");

int16_t piece_pair_weights[81][PAIR_FEATURES][PAIR_FEATURES];
int16_t two_king_weights[81][81][TWO_KING_FEATURES];
KingAreaEntry king_area_table[KING_AREA_SLOTS];
KingAreaCells king_area_cells[2][81];
int32_t eval_loaded = 0;

int16_t king_move_margin;
int16_t qsearch_futility_margin;
int16_t futility_margin_1;
int16_t futility_margin_2;
int16_t reduction_ratio_pv_1;
int16_t reduction_ratio_pv_2;
int16_t reduction_ratio_pv_3;
int16_t reduction_ratio_1;
int16_t reduction_ratio_2;
int16_t reduction_ratio_3;
int16_t reduction_ratio_4;

namespace {
// One king square's triangle at a time: the 177 MB section never needs to be
// resident as a whole.
int16_t pair_triangle[PAIR_TRIANGLE];

void set_search_tuning_values() {
  king_move_margin = 440;
  qsearch_futility_margin = 30;
  futility_margin_1 = 440;
  futility_margin_2 = 440;
  reduction_ratio_pv_1 = 180;
  reduction_ratio_pv_2 = 70;
  reduction_ratio_pv_3 = 40;
  reduction_ratio_1 = 100;
  reduction_ratio_2 = 60;
  reduction_ratio_3 = 50;
  reduction_ratio_4 = 30;
}

// Expands pair_triangle (b <= a at a x (a + 1) / 2 + b) into the full square
// block of king square k: rows get their lower part by copy, the upper part
// is the transpose, done in tiles so both sides stay in cache.
void expand_pair_triangle(int k) {
  int16_t(*block)[PAIR_FEATURES] = piece_pair_weights[k];
  for (int a = 0; a < PAIR_FEATURES; ++a)
    std::memcpy(block[a], pair_triangle + a * (a + 1) / 2, (a + 1) * sizeof(int16_t));
  constexpr int TILE = 64;
  for (int a0 = 0; a0 < PAIR_FEATURES; a0 += TILE)
    for (int b0 = a0; b0 < PAIR_FEATURES; b0 += TILE)
      for (int a = a0; a < a0 + TILE && a < PAIR_FEATURES; ++a)
        for (int b = b0 > a ? b0 : a + 1; b < b0 + TILE && b < PAIR_FEATURES; ++b)
          block[a][b] = block[b][a];
}

bool read_exactly(std::FILE* f, void* out, size_t bytes, const char* path) {
  if (std::fread(out, 1, bytes, f) == bytes) return true;
  if (std::ferror(f))
    std::fprintf(stderr, "muravo: cannot read weight file %s: %s\n", path, std::strerror(errno));
  else
    std::fprintf(stderr, "muravo: weight file %s is shorter than %llu bytes\n", path,
                 static_cast<unsigned long long>(WEIGHT_FILE_BYTES));
  return false;
}

// Reads the three sections; false (message printed) on any shortfall.
bool read_weight_file(const char* path) {
  std::FILE* f = std::fopen(path, "rb");
  if (!f) {
    std::fprintf(stderr, "muravo: cannot open weight file %s: %s\n", path, std::strerror(errno));
    return false;
  }
  // A short file is caught before any table is touched.
  if (std::fseek(f, 0, SEEK_END) == 0) {
    const long size = std::ftell(f);
    if (size >= 0 && static_cast<unsigned long>(size) < WEIGHT_FILE_BYTES) {
      std::fprintf(stderr, "muravo: weight file %s has %ld bytes, expected %llu\n", path, size,
                   static_cast<unsigned long long>(WEIGHT_FILE_BYTES));
      std::fclose(f);
      return false;
    }
  }
  std::rewind(f);
  bool ok = true;
  for (int k = 0; ok && k < 81; ++k) {
    ok = read_exactly(f, pair_triangle, sizeof pair_triangle, path);
    if (ok) expand_pair_triangle(k);
  }
  ok = ok && read_exactly(f, two_king_weights, sizeof two_king_weights, path);
  ok = ok && read_exactly(f, king_area_table, sizeof king_area_table, path);
  std::fclose(f);
  return ok;
}
}  // namespace

void init_king_area() {
  // 1. Empty every slot, bucket by bucket.
  for (int s = 0; s < 81; ++s)
    for (int i = 0; i <= KING_AREA_BUCKET_MASK; ++i) {
      king_area_table[s * KING_AREA_BUCKET_STRIDE + i].key = 0;
      king_area_table[s * KING_AREA_BUCKET_STRIDE + i].value = 0;
    }
  // 2. The boxes: BLACK looks two ranks ahead (up) and one behind, WHITE the
  // mirror image; rows top-down, columns left to right, off-board cells skipped.
  for (int sq = 0; sq < 81; ++sq) {
    const int r = sq / 9, c = sq % 9;
    for (int side = BLACK; side <= WHITE; ++side) {
      KingAreaCells& box = king_area_cells[side][sq];
      box.count = 0;
      const int first_row = side == BLACK ? r - 2 : r - 1;
      for (int row = first_row; row <= first_row + 3; ++row)
        for (int col = c - 1; col <= c + 1; ++col)
          if (row >= 0 && row < 9 && col >= 0 && col < 9) box.cells[box.count++] = row * 9 + col;
    }
  }
}

bool load_evaluation(const char* path) {
  // 1. The tuning values are reset on every call.
  set_search_tuning_values();
  // 2. Files are read once per process.
  if (eval_loaded) return true;
  // 3. The boxes and the emptied pattern table, then the three sections.
  init_king_area();
  if (!read_weight_file(path)) return false;
  eval_loaded = 1;
  // 4. Optional piece values.
  apply_piece_value_file("./param.h_");
  return true;
}
