// Shards of packed positions: a header, then PackedPosition records in order.
//
// Header, 24 bytes, little-endian:
//    0 magic        8 bytes  "MRVSHARD"
//    8 version      uint32   POSITION_SHARD_VERSION
//   12 record size  uint32   PACKED_POSITION_BYTES
//   16 count        uint64   records that follow
// The file is exactly header + count records long. Readers stream the records;
// writers write the count when they close, through a temporary file renamed
// into place, so a run that fails or stops never leaves a half shard behind.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

#include "tools/learn/packed_position.h"

constexpr uint32_t POSITION_SHARD_VERSION = 1;
constexpr int POSITION_SHARD_HEADER_BYTES = 24;

class PositionShardWriter {
 public:
  PositionShardWriter() = default;
  // A shard not closed is abandoned: its temporary file is removed.
  ~PositionShardWriter();
  PositionShardWriter(const PositionShardWriter&) = delete;
  PositionShardWriter& operator=(const PositionShardWriter&) = delete;

  // Starts PATH.tmp. False, with the reason, when it cannot be created.
  bool open(const char* path, std::string* error);
  // False, with the reason, when the record cannot be written (the shard is then abandoned).
  bool write(const PackedPosition& record, std::string* error);
  // Writes the count and renames the file into place. False, with the reason, on failure
  // (the temporary file is removed and an older file at PATH is left as it was).
  bool close(std::string* error);
  uint64_t count() const { return count_; }

 private:
  void abandon();
  std::FILE* file_ = nullptr;
  std::string path_, temporary_;
  uint64_t count_ = 0;
};

enum class ShardRead { RECORD, END, FAILED };

class PositionShardReader {
 public:
  PositionShardReader() = default;
  ~PositionShardReader();
  PositionShardReader(const PositionShardReader&) = delete;
  PositionShardReader& operator=(const PositionShardReader&) = delete;

  // Opens `path` and checks its header against the file's length. False, with the
  // reason, for a file that cannot be read, is no shard, is of another version or
  // record size, or whose length does not match its count.
  bool open(const char* path, std::string* error);
  // The next record in file order; END after the last, FAILED (reason in `error`)
  // when the file cannot be read any further.
  ShardRead next(PackedPosition* out, std::string* error);
  uint64_t count() const { return count_; }
  uint64_t read() const { return read_; }

 private:
  std::FILE* file_ = nullptr;
  std::string path_;
  uint64_t count_ = 0, read_ = 0;
};
