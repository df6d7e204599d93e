#include "eval/load_evaluation.h"

#include <filesystem>

#include "eval/king_area.h"
#include "eval/move_value.h"
#include "eval/piece_value_file.h"
#include "eval/weight_image.h"
#include "eval/weights.h"

bool load_evaluation(const char* path, WeightMaking making) {
  // 1. Files are read once per process.
  if (eval_loaded) return true;
  // 2. The boxes, then the three sections: made from the shipped compact file when
  // due; read from the file unless they could only be made in memory. A file just
  // made is mapped like any other, which frees the memory it was made in.
  init_king_area();
  const ShippedWeights shipped =
      making == WeightMaking::NEVER ? ShippedWeights::NONE : make_shipped_weights(path, making);
  if (shipped != ShippedWeights::IN_MEMORY && !install_weight_file(path) && shipped != ShippedWeights::WRITTEN)
    return false;
  derive_move_worth();
  eval_loaded = 1;
  // 3. Optional piece values (those made in memory are set already).
  if (shipped != ShippedWeights::IN_MEMORY) {
    const std::filesystem::path weights(path);
    apply_piece_value_file((weights.has_parent_path() ? weights.parent_path() / "param.h_"
                                                      : std::filesystem::path("param.h_"))
                               .string()
                               .c_str());
  }
  return true;
}

void install_zero_weights() {
  install_zero_block();
  derive_move_worth();
  init_king_area();
  eval_loaded = 1;
}
