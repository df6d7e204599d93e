// Training batches streamed from position shards of any total size, in an
// order fixed by the seed and the epoch alone.
//
// The records of all shards, taken in the order given, are one sequence of N.
// An epoch cuts it into blocks of `block` consecutive records (read together),
// shuffles the blocks, and reads them `window_blocks` at a time; each window's
// records are shuffled among themselves and handed out in batches of `batch`
// (a batch may take the end of one window and the start of the next). Only a
// window is in memory. The order depends on the records' place in the
// sequence, not on how they are split into files, and every rank of a
// data-parallel run computes the same global batches: rank r of R takes the
// r-th of R consecutive parts of each (the split the trainer's threads use).
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/learn/packed_position.h"

class ShardSet {
 public:
  ShardSet() = default;
  ~ShardSet();
  ShardSet(const ShardSet&) = delete;
  ShardSet& operator=(const ShardSet&) = delete;

  // Checks every shard's header and length. False, with the reason, when one
  // cannot be used.
  bool open(const std::vector<std::string>& paths, std::string* error);
  uint64_t size() const { return total_; }
  // Reads records [first, first + count) of the sequence into `out`. False,
  // with the reason, when a file cannot be read or the range is past the end.
  bool read(uint64_t first, uint64_t count, PackedPosition* out, std::string* error) const;

 private:
  struct File {
    std::string path;
    uint64_t start = 0, count = 0;
  };
  std::vector<File> files_;
  uint64_t total_ = 0;
  // The file read last, kept open: reads mostly continue where they were.
  mutable std::FILE* open_ = nullptr;
  mutable size_t open_index_ = 0;
};

struct StreamOrder {
  int batch = 4096;
  int block = 256;           // 10 kB read at once
  int window_blocks = 1024;  // 262,144 records, 10 MB in memory
  uint64_t seed = 1;
};

class BatchStream {
 public:
  BatchStream(const ShardSet& shards, const StreamOrder& order, int epoch, int rank = 0, int ranks = 1);
  // This rank's part of the next global batch; false after the last batch, or
  // on a read failure (then with the reason in `error`).
  bool next(std::vector<PackedPosition>* mine, std::string* error);
  uint64_t batches() const;        // global batches in the epoch
  uint64_t records_done() const;   // of the sequence, by all ranks, so far

 private:
  bool fill_window(std::string* error);
  const ShardSet& shards_;
  StreamOrder order_;
  uint64_t epoch_seed_;
  int rank_, ranks_;
  std::vector<uint64_t> blocks_;  // the epoch's block order
  size_t next_block_ = 0;
  uint64_t windows_ = 0;
  std::vector<PackedPosition> buffer_;
  size_t taken_ = 0;  // records of buffer_ handed out
  uint64_t done_ = 0;
};
