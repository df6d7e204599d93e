/*
 * Gives a test its own directory under the system's temporary path and deletes it on destruction.
 * The name joins the running test's name with a number fixed once per process, so a second TempDir
 * in the same test gets the same path and empties it.
 */
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <random>
#include <sstream>

TempDir::TempDir() {
  // Null outside a running test; the name then has no test part.
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = "muravo";
  if (test != nullptr) name = name + "-" + test->test_suite_name() + "-" + test->name();
  for (char& c : name)
    if (c == '/') c = '_';  // parameterised test names carry slashes
  // Several checkouts may run their tests at once: make the name unique per process.
  static const unsigned long long run_id =
      std::random_device{}() ^
      static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count());
  name += '-';
  name += std::to_string(run_id);
  dir_ = std::filesystem::temp_directory_path() / name;
  std::error_code ignored;
  std::filesystem::remove_all(dir_, ignored);
  // Unlike the removals, this overload throws on failure, so a test does not start without its
  // directory.
  std::filesystem::create_directories(dir_);
}

TempDir::~TempDir() {
  // The error_code overload reports failure without throwing, which a destructor must not do.
  std::error_code ignored;
  std::filesystem::remove_all(dir_, ignored);
}

std::string file_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}
