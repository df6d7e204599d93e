// Training checkpoints: a file that is accepted holds the three parameter
// vectors at one length and writes back to the same bytes.
#include <fstream>
#include <iterator>
#include <string>

#include "fuzz/fuzz_support.h"
#include "tools/learn/stream_trainer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  StreamCheckpoint c;
  std::string error;
  if (!read_stream_checkpoint(fuzz_file(data, size), &c, &error)) {
    fuzz_require(!error.empty(), "a refused checkpoint gave no reason");
    return 0;
  }
  fuzz_require(c.m.size() == c.params.size() && c.v.size() == c.params.size(), "one length for all three vectors");
  const std::string again = std::string(fuzz_file(data, size)) + ".again";
  fuzz_require(write_stream_checkpoint(again, c, &error), "an accepted checkpoint writes back");
  std::ifstream in(again, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  fuzz_require(bytes == std::string(reinterpret_cast<const char*>(data), size), "the same bytes written back");
  return 0;
}
