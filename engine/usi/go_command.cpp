/*
 * Splits a "go" line into words and walks them once from left to right, storing what it can use in
 * the request and naming the rest. A bad word never stops the walk, so the fields after it still
 * count. Fields the line does not set keep the value the caller gave them, and a repeated field
 * takes its last good value.
 */
#include "usi/go_command.h"

#include <charconv>
#include <cstdint>
#include <vector>

namespace {
constexpr int64_t MAX_FIELD = int64_t{1} << 40;  // far beyond any clock, far from overflow

// The words are views into `line`, so they are valid only as long as its text is.
std::vector<std::string_view> words_of(std::string_view line) {
  std::vector<std::string_view> words;
  size_t pos = 0;
  while (pos < line.size()) {
    const size_t start = line.find_first_not_of(" \t", pos);
    if (start == std::string_view::npos) break;
    size_t end = line.find_first_of(" \t", start);
    if (end == std::string_view::npos) end = line.size();
    words.push_back(line.substr(start, end - start));
    pos = end;
  }
  return words;
}

bool read_number(std::string_view word, int64_t* out) {
  int64_t value = 0;
  const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
  // Comparing `end` with the word's end refuses "12x", where from_chars stops after 12; a number
  // too big for int64_t shows in `ec`.
  if (ec != std::errc() || end != word.data() + word.size() || value < 0 || value > MAX_FIELD) return false;
  *out = value;
  return true;
}
}  // namespace

void parse_go(std::string_view line, GoRequest* out, std::string* problems) {
  problems->clear();
  const std::vector<std::string_view> words = words_of(line);
  auto note = [problems](std::string_view what) {
    if (!problems->empty()) *problems += ", ";
    *problems += what;
  };
  for (size_t i = 1; i < words.size(); ++i) {
    const std::string_view w = words[i];
    if (w == "ponder") {
      out->ponder = true;
      continue;
    }
    if (w == "infinite") {
      out->infinite = true;
      continue;
    }
    int64_t* field = w == "btime" ? &out->btime : w == "wtime" ? &out->wtime : w == "binc" ? &out->binc
                     : w == "winc" ? &out->winc : w == "byoyomi" ? &out->byoyomi : w == "movetime" ? &out->movetime
                                                                                                      : nullptr;
    int64_t value = 0;
    if (field == nullptr && w != "depth" && w != "nodes") {
      note(w);
      continue;
    }
    // `i` stays on the field name here, so the next word is read on its own: "btime wtime 100"
    // names btime and still sets wtime, while "btime -5" names both words.
    if (i + 1 >= words.size() || !read_number(words[i + 1], &value)) {
      note(w);
      continue;
    }
    ++i;
    if (field != nullptr) *field = value;
    else if (w == "depth") out->depth = static_cast<int32_t>(value > 1000 ? 1000 : value);
    else out->nodes = value;
  }
}
