// param.h_: any content leaves the material tables consistent (sign symmetry,
// exchange values and promotion gains derived from the piece values) and
// small enough that material sums of a full board cannot overflow.
#include "eval/piece_value_file.h"
#include "fuzz/fuzz_support.h"
#include "position/piece.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static int32_t built_in[29];
  static const bool saved = [] {
    for (int t = -14; t <= 14; ++t) built_in[t + 14] = piece_value[t];
    return true;
  }();
  (void)saved;
  // Every input starts from the built-in values.
  set_piece_values(built_in[FU + 14], built_in[KY + 14], built_in[KE + 14], built_in[GI + 14],
                   built_in[KI + 14], built_in[KA + 14], built_in[HI + 14], built_in[TO + 14],
                   built_in[NY + 14], built_in[NK + 14], built_in[NG + 14], built_in[UM + 14],
                   built_in[RY + 14]);
  fuzz_require(apply_piece_value_file(fuzz_file(data, size)), "an existing file is read");
  for (int t = FU; t <= RY; ++t) {
    fuzz_require(piece_value[-t] == -piece_value[t], "piece_value sign symmetry");
    fuzz_require(exchange_value[-t] == -exchange_value[t], "exchange_value sign symmetry");
    if (t == OU) continue;
    fuzz_require(piece_value[t] >= -1000000 && piece_value[t] <= 1000000, "piece value range");
    fuzz_require(exchange_value[t] == piece_value[t] + piece_value[hand_slot[t] + 1],
                 "exchange value derived");
  }
  for (int t : {FU, KY, KE, GI, KA, HI})
    fuzz_require(promotion_gain[t] == piece_value[promote_piece[t]] - piece_value[t] &&
                     promotion_gain[-t] == -promotion_gain[t],
                 "promotion gain derived");
  return 0;
}
