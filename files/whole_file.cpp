#include "files/whole_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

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
  const int read_errno = errno;
  std::fclose(f);
  if (failed) *error = std::string("cannot read ") + path + ": " + std::strerror(read_errno);
  return !failed;
}
