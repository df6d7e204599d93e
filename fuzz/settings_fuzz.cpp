// setting.txt: any content gives a name that fits its buffer and time
// settings the think step can use (a positive depth).
#include <cstring>

#include "fuzz/fuzz_support.h"
#include "game/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* path = fuzz_file(data, size);
  fuzz_require(read_settings(path), "an existing settings file is read");
  fuzz_require(std::memchr(engine_name, '\0', sizeof engine_name) != nullptr, "name terminated");
  fuzz_require(std::strpbrk(engine_name, "\r\n") == nullptr, "name holds no line end");
  fuzz_require(test_depth > 0, "a positive depth");
  fuzz_require(engine_mode == MODE_WCS || engine_mode == MODE_TEST || engine_mode == MODE_STANDARD,
               "a known mode");
  return 0;
}
