#include "eval/weights.h"

#include <bit>

#include "eval/move_value.h"
#include "eval/piece_value_file.h"
#include "eval/weight_image.h"
#include "position/piece.h"

static_assert(std::endian::native == std::endian::little,
              "the tables are fv.bin's bytes as they stand");

const int16_t* piece_pair_weights = nullptr;
const int16_t (*two_king_weights)[81][TWO_KING_FEATURES] = nullptr;
const KingAreaEntry* king_area_table = nullptr;
int32_t king_area_in_use = 1;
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

void init_king_area() {
  // BLACK looks two ranks ahead (up) and one behind, WHITE the mirror image;
  // rows top-down, columns left to right, off-board cells skipped.
  for (int sq = 0; sq < 81; ++sq) {
    const int r = sq / 9, c = sq % 9;
    for (int side = BLACK; side <= WHITE; ++side) {
      KingAreaCells& box = king_area_cells[side][sq];
      box = KingAreaCells{};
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

bool load_evaluation(const char* path) {
  // 1. The tuning values are reset on every call.
  set_search_tuning_values();
  // 2. Files are read once per process.
  if (eval_loaded) return true;
  // 3. The boxes, then the three sections.
  init_king_area();
  if (!install_weight_file(path)) return false;
  derive_move_worth();
  eval_loaded = 1;
  // 4. Optional piece values.
  apply_piece_value_file("./param.h_");
  return true;
}
