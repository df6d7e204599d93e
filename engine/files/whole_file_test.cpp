#include "files/whole_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/support/temp_dir.h"

namespace {
// A new file replaces the old one whole; a write that cannot finish leaves what
// was there and no temporary file behind.
TEST(WholeFile, WriteReplacesWholeOrLeavesTheOldFile) {
  TempDir dir;
  const std::string path = dir.file("data.bin");
  std::string error, back;
  ASSERT_TRUE(write_whole_file(path.c_str(), "old contents", &error)) << error;
  ASSERT_TRUE(write_whole_file(path.c_str(), std::string("new\0bytes", 9), &error)) << error;
  ASSERT_TRUE(read_whole_file(path.c_str(), &back, &error)) << error;
  EXPECT_EQ(back, std::string("new\0bytes", 9));
  EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));

  // A directory with a file in it cannot be replaced by a file.
  const std::string occupied = dir.file("occupied");
  std::filesystem::create_directory(occupied);
  std::ofstream(occupied + "/keep") << "x";
  EXPECT_FALSE(write_whole_file(occupied.c_str(), "data", &error));
  EXPECT_NE(error.find("cannot rename"), std::string::npos) << error;
  EXPECT_TRUE(std::filesystem::exists(occupied + "/keep"));
  EXPECT_FALSE(std::filesystem::exists(occupied + ".tmp"));

  // No folder to write the temporary file in.
  EXPECT_FALSE(write_whole_file(dir.file("missing/data.bin").c_str(), "data", &error));
  EXPECT_NE(error.find("cannot open"), std::string::npos) << error;
}
}  // namespace
