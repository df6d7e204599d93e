/*
 * Writes and reads files of packed positions behind a fixed header. The writer fills a temporary
 * file with a count of zero, appends records, and at close goes back to store the real count
 * before renaming the file to its final path. The reader accepts a file only if its header and
 * length agree, then hands out records until that count is reached. In both classes a null file_
 * means nothing is open, and write, close and next then fail with a reason.
 */
#include "tools/learn/position_shard.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>

#include "files/little_endian.h"

namespace {
constexpr char MAGIC[8] = {'M', 'R', 'V', 'S', 'H', 'A', 'R', 'D'};
constexpr int COUNT_OFFSET = 16;
constexpr size_t BUFFER_BYTES = 1 << 20;

bool fail(std::string* error, std::string reason) {
  *error = std::move(reason);
  return false;
}
}  // namespace

PositionShardWriter::~PositionShardWriter() { abandon(); }

// Does nothing when no file is open, so it can be called at any time. The path strings are kept,
// as callers still put temporary_ in their error messages.
void PositionShardWriter::abandon() {
  if (file_ == nullptr) return;
  std::fclose(file_);
  file_ = nullptr;
  std::remove(temporary_.c_str());
}

bool PositionShardWriter::open(const char* path, std::string* error) {
  // Must come before temporary_ is reassigned, because it removes the file of that name left by an
  // unfinished shard.
  abandon();
  path_ = path;
  temporary_ = path_ + ".tmp";
  count_ = 0;
  file_ = std::fopen(temporary_.c_str(), "wb");
  if (file_ == nullptr) return fail(error, "cannot open " + temporary_ + " for writing: " + std::strerror(errno));
  // setvbuf has to precede any other operation on the stream.
  std::setvbuf(file_, nullptr, _IOFBF, BUFFER_BYTES);
  uint8_t header[POSITION_SHARD_HEADER_BYTES] = {};
  std::memcpy(header, MAGIC, sizeof MAGIC);
  write_le(header + 8, POSITION_SHARD_VERSION, 4);
  write_le(header + 12, PACKED_POSITION_BYTES, 4);
  if (std::fwrite(header, 1, sizeof header, file_) != sizeof header) {
    // Copied first, since closing and removing the file may change errno.
    const std::string reason = std::strerror(errno);
    abandon();
    return fail(error, "cannot write " + temporary_ + ": " + reason);
  }
  return true;
}

bool PositionShardWriter::write(const PackedPosition& record, std::string* error) {
  if (file_ == nullptr) return fail(error, "no shard open for writing");
  if (std::fwrite(record.bytes, 1, sizeof record.bytes, file_) != sizeof record.bytes) {
    const std::string reason = std::strerror(errno);
    abandon();
    return fail(error, "cannot write " + temporary_ + ": " + reason);
  }
  // Counts only records that fwrite accepted in full. They may still sit in the buffer, so a full
  // disk may not show until close.
  ++count_;
  return true;
}

bool PositionShardWriter::close(std::string* error) {
  if (file_ == nullptr) return fail(error, "no shard open for writing");
  uint8_t count[8];
  write_le(count, count_, 8);
  // Each step runs only if the one before it succeeded. The flush brings out delayed write errors
  // while they can still stop the rename.
  const bool written = std::fseek(file_, COUNT_OFFSET, SEEK_SET) == 0 &&
                       std::fwrite(count, 1, sizeof count, file_) == sizeof count && std::fflush(file_) == 0;
  // Saved before fclose can overwrite it.
  const int write_errno = errno;
  // Closed even after a failed write, and file_ is cleared so that the destructor does not close
  // it again.
  const bool closed = std::fclose(file_) == 0;
  file_ = nullptr;
  if (!written || !closed) {
    std::remove(temporary_.c_str());
    return fail(error, "cannot write " + temporary_ + ": " + std::strerror(written ? errno : write_errno));
  }
  std::error_code ec;
  // Runs only on a closed, complete file. The error_code form reports failure without throwing.
  std::filesystem::rename(temporary_, path_, ec);
  if (ec) {
    std::remove(temporary_.c_str());
    return fail(error, "cannot rename " + temporary_ + " to " + path_ + ": " + ec.message());
  }
  return true;
}

PositionShardReader::~PositionShardReader() {
  if (file_ != nullptr) std::fclose(file_);
}

bool PositionShardReader::open(const char* path, std::string* error) {
  if (file_ != nullptr) std::fclose(file_);
  path_ = path;
  count_ = read_ = 0;
  file_ = std::fopen(path, "rb");
  if (file_ == nullptr) return fail(error, "cannot open " + path_ + ": " + std::strerror(errno));
  std::setvbuf(file_, nullptr, _IOFBF, BUFFER_BYTES);
  // Clears file_ so that next fails after a refused open. The reason is built before the call, so
  // strerror sees errno before fclose can alter it.
  const auto refuse = [&](const std::string& reason) {
    std::fclose(file_);
    file_ = nullptr;
    return fail(error, path_ + ": " + reason);
  };
  uint8_t header[POSITION_SHARD_HEADER_BYTES];
  const size_t got = std::fread(header, 1, sizeof header, file_);
  if (std::ferror(file_)) return refuse(std::string("cannot read: ") + std::strerror(errno));
  // The magic is judged before the header's length, so a short file of another kind is called no
  // shard and only a truncated shard is "cut short".
  if (got < sizeof MAGIC || std::memcmp(header, MAGIC, sizeof MAGIC) != 0) return refuse("not a position shard");
  if (got < sizeof header) return refuse("header cut short");
  const uint64_t version = read_le(header + 8, 4);
  if (version != POSITION_SHARD_VERSION)
    return refuse("version " + std::to_string(version) + ", this program reads version " +
                  std::to_string(POSITION_SHARD_VERSION));
  const uint64_t size = read_le(header + 12, 4);
  if (size != PACKED_POSITION_BYTES)
    return refuse("records of " + std::to_string(size) + " bytes, this program reads " +
                  std::to_string(PACKED_POSITION_BYTES));
  count_ = read_le(header + COUNT_OFFSET, 8);
  std::error_code ec;
  const uintmax_t length = std::filesystem::file_size(path_, ec);
  if (ec) return refuse("cannot read its length: " + ec.message());
  // A whole header was read above, so the length should cover the 24 bytes subtracted here.
  const uintmax_t body = length - POSITION_SHARD_HEADER_BYTES;
  // For 2 records the length is 104 and the body 80. A body of 90 also divides to 2, hence the
  // remainder test. Dividing avoids overflow: a count of 2^61 times 40 would wrap to 0 and match
  // an empty body.
  if (body % PACKED_POSITION_BYTES != 0 || body / PACKED_POSITION_BYTES != count_)
    return refuse("the header counts " + std::to_string(count_) + " records but the file holds " +
                  std::to_string(body) + " bytes of records (" + std::to_string(body / PACKED_POSITION_BYTES) +
                  " whole ones)");
  return true;
}

ShardRead PositionShardReader::next(PackedPosition* out, std::string* error) {
  if (file_ == nullptr) {
    *error = "no shard open for reading";
    return ShardRead::FAILED;
  }
  // The end comes from the count, not from end of file, so a short read below is always a failure.
  if (read_ == count_) return ShardRead::END;
  // open matched the length to the count, so falling short here means a read error or a file that
  // changed since. read_ stays put and serves as the zero-based index of the missing record.
  if (std::fread(out->bytes, 1, sizeof out->bytes, file_) != sizeof out->bytes) {
    *error = path_ + ": " + (std::ferror(file_) ? std::string("cannot read: ") + std::strerror(errno)
                                                : "cut short at record " + std::to_string(read_));
    return ShardRead::FAILED;
  }
  ++read_;
  return ShardRead::RECORD;
}
