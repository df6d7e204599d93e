#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

TempDir::TempDir() {
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = "muravo";
  if (test != nullptr) name = name + "-" + test->test_suite_name() + "-" + test->name();
  for (char& c : name)
    if (c == '/') c = '_';  // parameterised test names carry slashes
  dir_ = std::filesystem::temp_directory_path() / name;
  std::error_code ignored;
  std::filesystem::remove_all(dir_, ignored);
  std::filesystem::create_directories(dir_);
}

TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::remove_all(dir_, ignored);
}
