// The stage file: any bytes are refused with a reason and leave the terms as
// they were, or give terms within the file's limits whose text reads back the
// same and whose value on the fullest positions cannot overflow.
#include <string>

#include "eval/stage.h"
#include "fuzz/fuzz_support.h"
#include "position/sfen.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_init_tables();
  const std::string text(reinterpret_cast<const char*>(data), size);
  StageTerms t;
  t.tempo = 7;
  std::string error;
  if (!parse_stage_text(text, &t, &error)) {
    fuzz_require(!error.empty(), "a refused file gave no reason");
    fuzz_require(t.tempo == 7 && t.tempo_late == 0, "a refused file changed the terms");
    return 0;
  }
  fuzz_require(t.tempo >= -STAGE_VALUE_LIMIT && t.tempo <= STAGE_VALUE_LIMIT, "tempo range");
  fuzz_require(t.tempo_late >= -STAGE_VALUE_LIMIT && t.tempo_late <= STAGE_VALUE_LIMIT, "tempo-late range");
  for (int32_t v : t.late) fuzz_require(v >= -STAGE_VALUE_LIMIT && v <= STAGE_VALUE_LIMIT, "late value range");
  StageTerms back;
  fuzz_require(parse_stage_text(stage_text(t), &back, &error) && stage_text(back) == stage_text(t),
               "the written text reads back");
  // Every piece on the board, or every piece in one hand: the largest sums (UBSan
  // reports an overflow).
  for (const char* sfen : {"lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1",
                           "4k4/9/9/9/9/9/9/9/4K4 w 2r2b4g4s4n4l18p 1"}) {
    Position p;
    int side = 0;
    std::string reason;
    fuzz_require(parse_sfen(sfen, p, &side, &reason), "fixture position");
    stage_value(t, BLACK, p);
    stage_value(t, WHITE, p);
  }
  return 0;
}
