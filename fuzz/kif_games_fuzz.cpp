// The KIF game reader (UTF-8 or Shift_JIS): every game it returns replays legally from the
// start position and keeps the position check.
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "records/kif_game.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_init_tables();
  std::vector<std::string> notes;
  fuzz_replay_games(
      read_kif_games(std::string_view(reinterpret_cast<const char*>(data), size), &notes));
  return 0;
}
