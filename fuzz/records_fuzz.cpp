// records2.csa, the benchmark's game list: any text gives games whose moves
// decode to squares on the board (the benchmark replays them unchecked, so it
// also replays each game here only while the moves are legal).
#include <cstdio>

#include "fuzz/fuzz_support.h"
#include "movegen/legal.h"
#include "position/make_move.h"
#include "position/start_position.h"
#include "records/records.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_init_tables();
  static BenchRecord records[16];
  for (BenchRecord& r : records) r.moves.clear();
  std::FILE* f = std::fopen(fuzz_file(data, size), "rb");
  fuzz_require(f != nullptr, "scratch file opens");
  const int games = read_csa_records(records, 16, f);
  fuzz_require(games >= 0 && games <= 16, "game count within the limit");
  for (int g = 0; g < games; ++g) {
    Position p;
    set_start_position(p);
    int side = BLACK;
    for (const Move& m : records[g].moves) {
      fuzz_require(m.to >= 0 && m.to <= 80, "destination on the board");
      fuzz_require(m.from >= -8 && m.from <= 80, "origin on the board or a drop");
      if (!is_legal_by_rules(side, p, m)) break;
      make_move(side, p, m);
      fuzz_check_position(p, "a records2.csa move");
      side = 1 - side;
    }
  }
  return 0;
}
