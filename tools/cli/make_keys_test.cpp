/*
 * Runs the make-keys command as a child process and compares the file it writes, byte for byte,
 * with one that generate_hash_keys and write_hash_keys produce in this process from the same seed.
 * Generating keys here changes the key set the whole test program shares, so the fixture puts the
 * default test keys back after each test. The second test pins the exit statuses: 2 for bad
 * arguments, 1 for a failed write.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "position/keys.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_keys.h"

namespace {
namespace fs = std::filesystem;

class MakeKeysTool : public ::testing::Test {
 protected:
  void TearDown() override { use_default_test_keys(); }
  // Exit status of `muravo-tools make-keys ARGS`, its stderr discarded.
  int run(const std::string& args) {
    const std::string command = std::string("\"") + MURAVO_TOOLS + "\" make-keys " + args + " 2>" +
                                (dir_ / "stderr.txt").string();
    const int status = std::system(command.c_str());
    // std::system gives a wait status, not the exit code. A child ended by a signal becomes -1,
    // which matches no expected status.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string bytes_of(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  TempDir temp_;
  // Must stay declared after temp_, because members are initialised in declaration order and this
  // one calls temp_.path().
  const fs::path& dir_ = temp_.path();
};

TEST_F(MakeKeysTool, WritesTheSeededKeyFile) {
  const fs::path default_file = dir_ / "default.bin";
  ASSERT_EQ(run(default_file.string()), 0);
  generate_hash_keys(DEFAULT_KEY_SEED);
  ASSERT_TRUE(write_hash_keys((dir_ / "expected.bin").string().c_str()));
  EXPECT_EQ(bytes_of(default_file), bytes_of(dir_ / "expected.bin"));

  const fs::path seeded = dir_ / "seeded.bin";
  ASSERT_EQ(run(seeded.string() + " --seed 0x1F"), 0);
  // 0x1F is 31, so equal files show that --seed accepts hexadecimal.
  generate_hash_keys(31);
  ASSERT_TRUE(write_hash_keys((dir_ / "expected31.bin").string().c_str()));
  EXPECT_EQ(bytes_of(seeded), bytes_of(dir_ / "expected31.bin"));
  EXPECT_NE(bytes_of(seeded), bytes_of(default_file));
}

TEST_F(MakeKeysTool, BadArgumentsAndWriteFailures) {
  const std::string file = (dir_ / "k.bin").string();
  EXPECT_EQ(run(""), 2);
  EXPECT_EQ(run(file + " --seed"), 2);
  EXPECT_EQ(run(file + " --seed 12x"), 2);
  EXPECT_EQ(run(file + " --seed -5"), 2);
  // About 10^23, too large for 64 bits: an overflowing seed must be refused, not wrapped or
  // clamped.
  EXPECT_EQ(run(file + " --seed 99999999999999999999999"), 2);
  EXPECT_EQ(run(file + " other.bin"), 2);
  EXPECT_EQ(run(file + " --bogus"), 2);
  // None of the refused runs above may have created the output file.
  EXPECT_FALSE(fs::exists(file));
  EXPECT_EQ(run((dir_ / "missing-dir" / "k.bin").string()), 1);
}
}  // namespace
