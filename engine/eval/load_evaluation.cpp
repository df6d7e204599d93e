#include "eval/load_evaluation.h"

#include "eval/king_area.h"
#include "eval/move_value.h"
#include "eval/piece_value_file.h"
#include "eval/weight_image.h"
#include "eval/weights.h"

bool load_evaluation(const char* path) {
  // 1. Files are read once per process.
  if (eval_loaded) return true;
  // 2. The boxes, then the three sections.
  init_king_area();
  if (!install_weight_file(path)) return false;
  derive_move_worth();
  eval_loaded = 1;
  // 3. Optional piece values.
  apply_piece_value_file("./param.h_");
  return true;
}

void install_zero_weights() {
  install_zero_block();
  derive_move_worth();
  init_king_area();
  eval_loaded = 1;
}
