// Compact weight files: a file that is accepted has exactly one value per
// parameter of the current layout; the piece-value text and the stage file
// made from it read back through their readers.
#include <string>
#include <vector>

#include "eval/piece_value_file.h"
#include "fuzz/fuzz_support.h"
#include "eval/compact_weights.h"
#include "eval/expand_weights.h"
#include "eval/factors.h"
#include "eval/stage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<int32_t> params;
  std::string error;
  if (!read_compact_weights(fuzz_file(data, size), &params, &error)) {
    fuzz_require(!error.empty(), "a refused file gave no reason");
    return 0;
  }
  init_factor_layout();
  fuzz_require(params.size() == static_cast<size_t>(factor_layout().size()), "one value per parameter");
  const std::string text = piece_value_text(params);
  fuzz_require(apply_piece_value_file(fuzz_file(reinterpret_cast<const uint8_t*>(text.data()), text.size())),
               "piece-value text reads back");
  StageTerms terms;
  fuzz_require(parse_stage_text(stage_text(learned_stage_terms(params)), &terms, &error), "stage text reads back");
  return 0;
}
