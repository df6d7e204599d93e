// The benchmark's node count on the default data is the engine's signature: a change that
// alters it must update engine/bench/signature.txt (and say "Bench: N" in its message).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {
TEST(BenchSignatureSlow, MatchesTheRecordedNodeCount) {
  const std::string command = std::string("bash \"") + MURAVO_SOURCE_DIR + "/scripts/check_signature.sh\" \"" +
                              MURAVO_ENGINE + "\" \"" + MURAVO_TOOLS + "\"";
  EXPECT_EQ(std::system(command.c_str()), 0)
      << "the node count of 'muravo CUI' differs from engine/bench/signature.txt; if the change is meant "
         "to alter the search, run scripts/check_signature.sh --update";
}
}  // namespace
