/*
 * Presents several shard files as one numbered sequence and deals it out in shuffled batches. A
 * batch stream asks the shard set for whole blocks, gathers them in a buffer, shuffles the new
 * part and cuts batches from the front. All randomness comes from the seed, the epoch and the
 * window number; the rank only selects a slice at the very end, so ranks stay in step without
 * talking to each other.
 */
#include "tools/learn/shard_stream.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "position/keys.h"
#include "tools/learn/position_shard.h"

namespace {
bool fail(std::string* error, std::string reason) {
  *error = std::move(reason);
  return false;
}

// Moves `f` to byte `offset`, past 2 GB too.
bool seek_to(std::FILE* f, uint64_t offset) {
#ifdef _WIN32
  return _fseeki64(f, static_cast<long long>(offset), SEEK_SET) == 0;
#else
  return fseeko(f, static_cast<off_t>(offset), SEEK_SET) == 0;
#endif
}

// A portable Fisher-Yates shuffle (no std::shuffle: its draws differ between
// standard libraries).
template <class T>
void shuffle_with(std::vector<T>& v, size_t begin, uint64_t seed) {
  uint64_t state = seed;
  // Stops at begin + 1, so elements before begin keep their places and a range of one or none
  // draws nothing.
  for (size_t i = v.size(); i > begin + 1; --i) {
    const size_t j = begin + static_cast<size_t>(splitmix64(state) % (i - begin));
    std::swap(v[i - 1], v[j]);
  }
}
}  // namespace

ShardSet::~ShardSet() {
  if (open_ != nullptr) std::fclose(open_);
}

bool ShardSet::open(const std::vector<std::string>& paths, std::string* error) {
  files_.clear();
  total_ = 0;
  for (const std::string& path : paths) {
    PositionShardReader reader;
    if (!reader.open(path.c_str(), error)) return false;
    files_.push_back(File{path, total_, reader.count()});
    total_ += reader.count();
  }
  return true;
}

bool ShardSet::read(uint64_t first, uint64_t count, PackedPosition* out, std::string* error) const {
  // The second test catches a sum that wraps around: first = 2^64 - 1 with count 2 adds up to 1,
  // which would pass the first test.
  if (first + count > total_ || first + count < first)
    return fail(error, "records " + std::to_string(first) + "+" + std::to_string(count) + " are past the end (" +
                           std::to_string(total_) + ")");
  while (count > 0) {
    // The file holding `first`: the last one starting at or before it.
    const auto it = std::upper_bound(files_.begin(), files_.end(), first,
                                     [](uint64_t x, const File& f) { return x < f.start; });
    // With files starting at 0, 10 and 11, record 10 gives index 1. An empty file shares its start
    // with the next one, and the later of the two is chosen.
    const size_t index = static_cast<size_t>(it - files_.begin()) - 1;
    const File& f = files_[index];
    if (open_ == nullptr || open_index_ != index) {
      if (open_ != nullptr) std::fclose(open_);
      open_ = std::fopen(f.path.c_str(), "rb");
      open_index_ = index;
      if (open_ == nullptr) return fail(error, "cannot open " + f.path + ": " + std::strerror(errno));
    }
    // A range is cut at the file's end: 6 records from 8 in files of 10, 1 and 19 are read as 2, 1
    // and 3.
    const uint64_t here = std::min(count, f.start + f.count - first);
    const uint64_t offset = POSITION_SHARD_HEADER_BYTES + (first - f.start) * PACKED_POSITION_BYTES;
    if (!seek_to(open_, offset) ||
        std::fread(out, PACKED_POSITION_BYTES, here, open_) != here)
      return fail(error, "cannot read " + f.path + " at record " + std::to_string(first - f.start));
    out += here;
    first += here;
    count -= here;
  }
  return true;
}

BatchStream::BatchStream(const ShardSet& shards, const StreamOrder& order, int epoch, int rank, int ranks)
    : shards_(shards), order_(order), rank_(rank), ranks_(ranks) {
  uint64_t state = order.seed;
  splitmix64(state);
  // The multiplier is odd, so different epochs change the state differently; epoch 0 leaves it as
  // it is.
  state ^= static_cast<uint64_t>(epoch) * 0x9E3779B97F4A7C15ull;
  epoch_seed_ = splitmix64(state);
  const uint64_t block = static_cast<uint64_t>(order.block);
  blocks_.resize((shards.size() + block - 1) / block);
  for (size_t i = 0; i < blocks_.size(); ++i) blocks_[i] = i;
  shuffle_with(blocks_, 0, epoch_seed_);
}

uint64_t BatchStream::batches() const {
  const uint64_t b = static_cast<uint64_t>(order_.batch);
  return (shards_.size() + b - 1) / b;
}

uint64_t BatchStream::records_done() const { return done_; }

bool BatchStream::fill_window(std::string* error) {
  buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(taken_));
  taken_ = 0;
  const size_t kept = buffer_.size();
  const uint64_t block = static_cast<uint64_t>(order_.block);
  for (int w = 0; w < order_.window_blocks && next_block_ < blocks_.size(); ++w) {
    const uint64_t first = blocks_[next_block_++] * block;
    // Just the block with the highest number can be short, wherever the shuffle puts it: 1000
    // records in blocks of 48 leave 40 for block 20.
    const uint64_t count = std::min(block, shards_.size() - first);
    buffer_.resize(buffer_.size() + count);
    if (!shards_.read(first, count, buffer_.data() + buffer_.size() - count, error)) return false;
  }
  // The window's own records are shuffled; what was left of the last window goes first.
  uint64_t state = epoch_seed_ ^ (++windows_ * 0xD1B54A32D192ED03ull);
  shuffle_with(buffer_, kept, splitmix64(state));
  return true;
}

bool BatchStream::next(std::vector<PackedPosition>* mine, std::string* error) {
  error->clear();
  mine->clear();
  const size_t batch = static_cast<size_t>(order_.batch);
  // Several windows may be needed for one batch: windows of 16 records are loaded four times to
  // fill a batch of 50, and 14 records stay for the next.
  while (buffer_.size() - taken_ < batch && next_block_ < blocks_.size())
    if (!fill_window(error)) return false;
  const size_t n = std::min(batch, buffer_.size() - taken_);
  if (n == 0) return false;
  // Neighbouring ranks compute the same boundary, so the parts neither overlap nor leave gaps: 50
  // records for 3 ranks are cut at 16 and 33.
  const size_t begin = taken_ + n * static_cast<size_t>(rank_) / static_cast<size_t>(ranks_);
  const size_t end = taken_ + n * static_cast<size_t>(rank_ + 1) / static_cast<size_t>(ranks_);
  mine->assign(buffer_.begin() + static_cast<std::ptrdiff_t>(begin), buffer_.begin() + static_cast<std::ptrdiff_t>(end));
  taken_ += n;
  done_ += n;
  return true;
}
