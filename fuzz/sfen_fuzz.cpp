// SFEN text: a position that is accepted passes the position check and
// writes back to text that reads to the same position; a refused one leaves
// the target position as it was.
#include <cstring>
#include <string>

#include "fuzz/fuzz_support.h"
#include "position/sfen.h"
#include "position/start_position.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_init_tables();
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  Position p, before;
  set_start_position(p);
  before = p;
  int side = -1;
  std::string error;
  if (!parse_sfen(text, p, &side, &error)) {
    fuzz_require(std::memcmp(&p, &before, sizeof p) == 0, "a refused SFEN changed the position");
    fuzz_require(!error.empty(), "a refused SFEN gave no reason");
    return 0;
  }
  fuzz_require(side == BLACK || side == WHITE, "side to move");
  fuzz_check_position(p, "parse_sfen");
  const std::string written = to_sfen(p, side);
  Position again;
  int side_again = -1;
  fuzz_require(parse_sfen(written, again, &side_again, &error), "to_sfen output reads back");
  fuzz_require(side_again == side && std::memcmp(again.board, p.board, sizeof p.board) == 0 &&
                   std::memcmp(again.hands, p.hands, sizeof p.hands) == 0,
               "to_sfen output reads back to the same position");
  return 0;
}
