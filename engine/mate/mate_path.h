// The positions from the root of a solve to the node being searched: repetitions are
// found on it, and any stretch of it has a hash, so that a disproof resting on
// repetitions can be kept for every path that ends in the same stretch of positions.
#pragma once
#include <cstdint>
#include <vector>

class MatePath {
 public:
  MatePath() { clear(); }
  void clear() {
    keys_.clear();
    prefix_.assign(1, 0);
  }
  void push(uint64_t full_key) {
    keys_.push_back(full_key);
    prefix_.push_back(prefix_.back() * MULTIPLIER + full_key);
    if (powers_.size() < prefix_.size()) powers_.push_back(powers_.back() * MULTIPLIER);
  }
  void pop() {
    keys_.pop_back();
    prefix_.pop_back();
  }
  int size() const { return static_cast<int>(keys_.size()); }
  // The index of the position on the path, or -1.
  int find(uint64_t full_key) const {
    for (int i = 0; i < size(); ++i)
      if (keys_[i] == full_key) return i;
    return -1;
  }
  // A hash of the positions at indexes [end - length, end).
  uint64_t stretch(int end, int length) const {
    return prefix_[end] - prefix_[end - length] * powers_[length];
  }

 private:
  static constexpr uint64_t MULTIPLIER = 0x100000001B3ULL;
  std::vector<uint64_t> keys_;
  std::vector<uint64_t> prefix_;  // prefix_[i]: hash of the first i positions
  std::vector<uint64_t> powers_ = {1};  // MULTIPLIER^i
};
