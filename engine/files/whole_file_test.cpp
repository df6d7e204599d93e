#include "files/whole_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>
#include <vector>

#include "tests/support/temp_dir.h"

namespace {
namespace fs = std::filesystem;

std::set<std::string> names_in(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename().string());
  return names;
}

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
  EXPECT_EQ(names_in(dir.path()), std::set<std::string>{"data.bin"});

  // A directory with a file in it cannot be replaced by a file.
  const std::string occupied = dir.file("occupied");
  fs::create_directory(occupied);
  std::ofstream(occupied + "/keep") << "x";
  EXPECT_FALSE(write_whole_file(occupied.c_str(), "data", &error));
  EXPECT_NE(error.find("cannot rename"), std::string::npos) << error;
  EXPECT_TRUE(fs::exists(occupied + "/keep"));
  EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{"data.bin", "occupied"}));

  // No folder to write the temporary file in.
  EXPECT_FALSE(write_whole_file(dir.file("missing/data.bin").c_str(), "data", &error));
  EXPECT_NE(error.find("cannot open"), std::string::npos) << error;
}

// Writers racing for one path (two engines making the same file on their first
// start) never share a temporary file: what stands at the end is one writer's
// whole contents, and nothing else is left.
TEST(WholeFile, RacingWritersLeaveOneWholeFile) {
  TempDir dir;
  const std::string path = dir.file("shared.bin");
  std::vector<std::string> contents;
  for (char c : {'a', 'b', 'c', 'd'}) contents.push_back(std::string(1 << 20, c));
  std::vector<std::thread> writers;
  std::vector<int> ok(contents.size(), 0);
  for (size_t i = 0; i < contents.size(); ++i)
    writers.emplace_back([&, i] {
      std::string error;
      for (int round = 0; round < 5; ++round) ok[i] += write_whole_file(path.c_str(), contents[i], &error);
    });
  for (std::thread& t : writers) t.join();
  for (int n : ok) EXPECT_EQ(n, 5);
  std::string back, error;
  ASSERT_TRUE(read_whole_file(path.c_str(), &back, &error)) << error;
  EXPECT_NE(std::find(contents.begin(), contents.end(), back), contents.end());
  EXPECT_EQ(names_in(dir.path()), std::set<std::string>{"shared.bin"});
}
}  // namespace
