/*
 * Tests the key table's round trip through a file, the failure paths, and the hand keys at counts
 * 0, 17 and 18. All tests work on the global zobrist_keys, so the fixture sets it up again around
 * each one. Files are placed through the fixture's TempDir.
 */
#include "position/keys.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "position/start_position.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_keys.h"

namespace {
namespace fs = std::filesystem;

class KeysTest : public ::testing::Test {
 protected:
  void SetUp() override { use_default_test_keys(); }
  // LoadRestoresWrittenKeys ends with the keys of seed 12345 in the table; resetting here keeps
  // them from leaking into later tests.
  void TearDown() override { use_default_test_keys(); }
  std::string path(const char* name) const { return dir_.file(name); }
  TempDir dir_;
};

TEST_F(KeysTest, SameSeedGivesSameKeysAndFileIsLittleEndianRowByRow) {
  ASSERT_TRUE(write_hash_keys(path("hashv.bin").c_str()));
  ASSERT_EQ(fs::file_size(path("hashv.bin")), 24320u);

  // The k-th integer of the file is row k / 95, cell k % 95, least significant byte first.
  std::ifstream in(path("hashv.bin"), std::ios::binary);
  unsigned char bytes[24320];
  in.read(reinterpret_cast<char*>(bytes), sizeof bytes);
  // 94 and 95 straddle a row boundary (row 0 cell 94, then row 1 cell 0); 3039 is the last key,
  // row 31 cell 94.
  for (int k : {0, 1, 94, 95, 1234, 3039}) {
    uint64_t key = 0;
    for (int b = 7; b >= 0; --b) key = (key << 8) | bytes[k * 8 + b];
    EXPECT_EQ(key, zobrist_keys[k / 95][k % 95]) << k;
  }

  // The generator is fixed: its first output from the default seed never changes.
  uint64_t state = DEFAULT_KEY_SEED;
  EXPECT_EQ(zobrist_keys[0][0], splitmix64(state));
  uint64_t reference_state = 0;
  EXPECT_EQ(splitmix64(reference_state), 0xE220A8397B1DCDAFULL);  // published splitmix64 value
}

TEST_F(KeysTest, LoadRestoresWrittenKeys) {
  generate_hash_keys(12345);
  uint64_t written[32][95];
  std::memcpy(written, zobrist_keys, sizeof written);
  ASSERT_TRUE(write_hash_keys(path("k.bin").c_str()));
  generate_hash_keys(DEFAULT_KEY_SEED);
  // Without this difference, a load that changed nothing would still pass the final comparison.
  ASSERT_NE(std::memcmp(written, zobrist_keys, sizeof written), 0);
  ASSERT_TRUE(load_hash_keys(path("k.bin").c_str()));
  EXPECT_EQ(std::memcmp(written, zobrist_keys, sizeof written), 0);
}

TEST_F(KeysTest, MissingOrShortFileFailsAndKeepsTable) {
  uint64_t before[32][95];
  std::memcpy(before, zobrist_keys, sizeof before);
  EXPECT_FALSE(load_hash_keys(path("absent.bin").c_str()));
  {
    std::ofstream out(path("short.bin"), std::ios::binary);
    // One byte short of 24,320, so the file opens and reads normally and only the length check
    // rejects it.
    out << std::string(24319, '\x5a');
  }
  EXPECT_FALSE(load_hash_keys(path("short.bin").c_str()));
  EXPECT_EQ(std::memcmp(before, zobrist_keys, sizeof before), 0);
}

TEST_F(KeysTest, WriteIntoMissingDirectoryFails) {
  // Opening with "wb" creates a file but no directory, so the failure comes before any byte is
  // written.
  EXPECT_FALSE(write_hash_keys(path("no-such-dir/hashv.bin").c_str()));
}

TEST_F(KeysTest, CountEighteenKeyIsDistinctAndStable) {
  std::set<uint64_t> all;
  for (const auto& row : zobrist_keys) all.insert(std::begin(row), std::end(row));
  // The table's own keys must be distinct first; then a failed insert below can only come from a
  // count-18 key.
  ASSERT_EQ(all.size(), 32u * 95u);
  for (int cell = 81; cell < 95; ++cell) {
    const uint64_t key = hand_cell_key(18, cell);
    EXPECT_EQ(key, hand_cell_key(18, cell));
    EXPECT_TRUE(all.insert(key).second) << cell;
    // 17 is the last count with a row of its own: 17 + 14 = 31.
    EXPECT_EQ(hand_cell_key(17, cell), zobrist_keys[31][cell]);
  }
}

TEST_F(KeysTest, EmptyHandsStillContributeKeys) {
  Position p;
  set_start_position(p);
  uint64_t expected = 0;
  // A count of 0 selects row 14, so fourteen empty hand cells give a non-zero hand key.
  for (int cell = 81; cell < 95; ++cell) expected ^= zobrist_keys[14][cell];
  EXPECT_EQ(p.hand_key, expected);
  EXPECT_NE(p.hand_key, 0u);
}
}  // namespace
