// A scratch directory for one test, removed with everything in it afterwards.
#pragma once
#include <filesystem>
#include <string>

class TempDir {
 public:
  // Creates <system temp>/muravo-<suite>-<test>, empty: one per test, so tests that
  // ctest runs in parallel never share one.
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return dir_; }
  // Full path of `name` inside the directory.
  std::string file(const std::string& name) const { return (dir_ / name).string(); }

 private:
  std::filesystem::path dir_;
};

// The whole content of the file at `path` ("" when it cannot be read).
std::string file_text(const std::string& path);
