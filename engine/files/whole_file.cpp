/*
 * Loads a file into a string in 64 KiB chunks, and saves a string by writing a sibling temporary
 * file and renaming it over the target. Failures come back as text built from errno or the
 * rename's error code. After a failed write or rename the temporary file is deleted before
 * returning.
 */
#include "files/whole_file.h"

#include <cerrno>
#include <cstdio>
#include <atomic>
#include <cstdint>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <random>
#include <system_error>

namespace {
// A name no other writer of `path` picks, in this process or another one that
// writes the same folder at the same moment (two engines on their first start).
std::string temporary_name(const char* path) {
  static std::atomic<uint64_t> counter{0};
  static const uint64_t process_salt = [] {
    std::random_device device;
    return (uint64_t{device()} << 32) ^ device() ^
           static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  }();
  // The counter differs on each call and the mixing steps are reversible in 64 bits, so calls in
  // one process get different suffixes; the random salt sets processes apart.
  uint64_t x = process_salt + 0x9E3779B97F4A7C15ull * ++counter;
  x = (x ^ (x >> 31)) * 0xBF58476D1CE4E5B9ull;
  char suffix[24];
  std::snprintf(suffix, sizeof suffix, ".tmp-%016llx", static_cast<unsigned long long>(x ^ (x >> 29)));
  return std::string(path) + suffix;
}
}  // namespace

bool read_whole_file(const char* path, std::string* data, std::string* error) {
  // Plain reads: a directory opens like a file on POSIX and fails only here.
  std::FILE* f = std::fopen(path, "rb");
  if (f == nullptr) {
    *error = std::string("cannot open ") + path + ": " + std::strerror(errno);
    return false;
  }
  data->clear();
  char chunk[1 << 16];
  for (size_t got; (got = std::fread(chunk, 1, sizeof chunk, f)) > 0;) data->append(chunk, got);
  const bool failed = std::ferror(f) != 0;
  // fclose may change errno, so the cause of a failed read is kept first.
  const int read_errno = errno;
  std::fclose(f);
  if (failed) *error = std::string("cannot read ") + path + ": " + std::strerror(read_errno);
  return !failed;
}

bool write_whole_file(const char* path, std::string_view data, std::string* error) {
  const std::string temporary = temporary_name(path);
  std::FILE* f = std::fopen(temporary.c_str(), "wb");
  if (f == nullptr) {
    *error = "cannot open " + temporary + " for writing: " + std::strerror(errno);
    return false;
  }
  const bool written = std::fwrite(data.data(), 1, data.size(), f) == data.size();
  const int write_errno = errno;
  // fclose flushes buffered bytes, so a full disk may show only here. It stands first in the
  // condition so that the file is closed after a short fwrite too.
  if (std::fclose(f) != 0 || !written) {
    *error = "cannot write " + temporary + ": " + std::strerror(written ? errno : write_errno);
    std::remove(temporary.c_str());
    return false;
  }
  std::error_code ec;
  std::filesystem::rename(temporary, path, ec);
  if (ec) {
    *error = "cannot rename " + temporary + " to " + path + ": " + ec.message();
    std::remove(temporary.c_str());
    return false;
  }
  return true;
}
