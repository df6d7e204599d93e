// What the training commands (learn, learn-shards) share to read their options.
#pragma once
#include <charconv>
#include <chrono>
#include <string_view>

#include "eval/factors.h"

// The whole of `text` as a number in *out.
template <class T>
bool parse_number(const char* text, T* out) {
  const std::string_view v = text;
  const auto r = std::from_chars(v.data(), v.data() + v.size(), *out);
  return r.ec == std::errc() && r.ptr == v.data() + v.size();
}

// The factor group called `name`, or GROUP_COUNT.
inline int group_named(std::string_view name) {
  int group = 0;
  while (group < GROUP_COUNT && name != factor_group_name(group)) ++group;
  return group;
}

inline double seconds_since(std::chrono::steady_clock::time_point t) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}
