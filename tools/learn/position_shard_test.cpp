/*
 * Writes shards to a temporary folder and reads them back, checking the exact header bytes, the
 * record order and the reason given for each refused file. The shard appears under its own name
 * only once the writer is closed, so the tests look at that path both before and after the close.
 * Damaged files are built by hand from a good header, without the writer.
 */
#include "tools/learn/position_shard.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "tests/support/temp_dir.h"

namespace {
namespace fs = std::filesystem;

// Record i holds the 40 byte values from i*41 to i*41+39, so records 0, 1 and 2 cover 0-39, 41-80
// and 82-121. They share no value, so a swapped or shifted record cannot compare equal.
PackedPosition numbered(int i) {
  PackedPosition p;
  for (int b = 0; b < PACKED_POSITION_BYTES; ++b) p.bytes[b] = static_cast<uint8_t>(i * 41 + b);
  return p;
}

void write_file(const std::string& path, const std::string& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

// Header bytes, then the records in the order written; the reader stops at the count.
TEST(PositionShards, RecordsComeBackInOrderAfterAByteExactHeader) {
  TempDir dir;
  const std::string path = dir.file("a.shard");
  std::string error;
  {
    PositionShardWriter w;
    ASSERT_TRUE(w.open(path.c_str(), &error)) << error;
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(w.write(numbered(i), &error)) << error;
    EXPECT_FALSE(fs::exists(path)) << "visible before it is closed";
    ASSERT_TRUE(w.close(&error)) << error;
  }
  const std::string bytes = file_text(path);
  ASSERT_EQ(bytes.size(), 24u + 3 * 40);
  // The explicit length keeps the NUL bytes, the first of which would otherwise end the string.
  // After the 8 magic bytes come little-endian fields: version 1 at offset 8, record size 0x28 =
  // 40 at 12 and the 8-byte count 3 at 16.
  EXPECT_EQ(bytes.substr(0, 24), std::string("MRVSHARD\1\0\0\0\x28\0\0\0\3\0\0\0\0\0\0\0", 24));
  EXPECT_FALSE(fs::exists(path + ".tmp"));

  PositionShardReader r;
  ASSERT_TRUE(r.open(path.c_str(), &error)) << error;
  EXPECT_EQ(r.count(), 3u);
  PackedPosition p;
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(r.next(&p, &error), ShardRead::RECORD) << error;
    EXPECT_EQ(std::string(reinterpret_cast<char*>(p.bytes), 40),
              std::string(reinterpret_cast<const char*>(numbered(i).bytes), 40));
  }
  EXPECT_EQ(r.next(&p, &error), ShardRead::END);
}

// A writer that never closes leaves no file behind, and an older shard as it was.
TEST(PositionShards, AnUnclosedShardLeavesTheOldFileAlone) {
  TempDir dir;
  const std::string path = dir.file("a.shard");
  write_file(path, "older");
  std::string error;
  {
    PositionShardWriter w;
    ASSERT_TRUE(w.open(path.c_str(), &error)) << error;
    ASSERT_TRUE(w.write(numbered(0), &error)) << error;
  }
  EXPECT_EQ(file_text(path), "older");
  EXPECT_FALSE(fs::exists(path + ".tmp"));
  PositionShardWriter w;
  EXPECT_FALSE(w.open(dir.file("no/such/folder/a.shard").c_str(), &error));
  EXPECT_NE(error.find("cannot open"), std::string::npos) << error;
}

TEST(PositionShards, BadFilesAreRefusedWithAReason) {
  const std::string header = std::string("MRVSHARD\1\0\0\0\x28\0\0\0\2\0\0\0\0\0\0\0", 24);
  const std::string two(80, '\0');
  // Changes one header byte and appends both records, so nothing else in the file is wrong. Offset
  // 23 is the top byte of the count: setting it to 1 turns 2 into 2^56 + 2.
  const auto patched = [&](size_t at, char c) {
    std::string h = header;
    h[at] = c;
    return h + two;
  };
  // The reason is a fragment searched for in the message, which must name the path as well.
  const struct {
    const char* what;
    std::string bytes;
    const char* reason;
  } cases[] = {
      {"empty", "", "not a position shard"},
      {"text", "GAME\tRESULT\tSFEN\tLABEL\n", "not a position shard"},
      {"bad magic", patched(0, 'X'), "not a position shard"},
      {"header cut short", header.substr(0, 20), "header cut short"},
      {"another version", patched(8, 2), "version 2"},
      {"another record size", patched(12, 41), "records of 41 bytes"},
      {"a record cut short", header + two.substr(0, 79), "counts 2 records"},
      {"a record missing", header + two.substr(0, 40), "counts 2 records"},
      {"bytes after the records", header + two + "x", "counts 2 records"},
      {"a count past any file", patched(23, 1) , "counts"},
  };
  TempDir dir;
  for (const auto& c : cases) {
    const std::string path = dir.file("bad.shard");
    write_file(path, c.bytes);
    PositionShardReader r;
    std::string error;
    EXPECT_FALSE(r.open(path.c_str(), &error)) << c.what;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
    EXPECT_NE(error.find(path), std::string::npos) << c.what << ": " << error;
  }
  for (const std::string& path : {dir.file("missing.shard"), dir.path().string()}) {
    PositionShardReader r;
    std::string error;
    EXPECT_FALSE(r.open(path.c_str(), &error)) << path;
    EXPECT_NE(error.find(path), std::string::npos) << error;
  }
}
}  // namespace
