// make-keys FILE [--seed N]: writes a Zobrist key file (hashv.bin format).
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "position/keys.h"
#include "tools/cli/commands.h"

namespace {
int usage() {
  std::fprintf(stderr, "usage: muravo-tools make-keys FILE [--seed N]  (N decimal or 0x hex)\n");
  return 2;
}

// Parses a decimal or 0x-prefixed hexadecimal 64-bit number; false on any fault.
bool parse_seed(std::string_view text, uint64_t* seed) {
  int base = 10;
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    text.remove_prefix(2);
    base = 16;
  }
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), *seed, base);
  return !text.empty() && ec == std::errc() && end == text.data() + text.size();
}
}  // namespace

int tool_make_keys(int argc, char** argv) {
  const char* path = nullptr;
  uint64_t seed = DEFAULT_KEY_SEED;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--seed") == 0) {
      if (i + 1 >= argc || !parse_seed(argv[i + 1], &seed)) return usage();
      ++i;
    } else if (argv[i][0] == '-' || path != nullptr) {
      return usage();
    } else {
      path = argv[i];
    }
  }
  if (path == nullptr) return usage();
  generate_hash_keys(seed);
  return write_hash_keys(path) ? 0 : 1;
}
