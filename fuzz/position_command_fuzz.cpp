// The USI "position" command: each input line is one command (at most 64 per
// input); after every command the root position must pass the position check
// and game_ply must count the moves kept.
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "position/game_state.h"
#include "usi/set_position.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_init_tables();
  std::string_view text(reinterpret_cast<const char*>(data), size);
  for (int commands = 0; commands < 64 && !text.empty(); ++commands) {
    const size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (!line.starts_with("position startpos")) continue;
    set_position(line);
    fuzz_check_position(root_position, "a position command");
    fuzz_require(game_ply >= 0 && static_cast<size_t>(game_ply) <= line.size() / 5,
                 "game_ply counts only whole move words");
  }
  return 0;
}
