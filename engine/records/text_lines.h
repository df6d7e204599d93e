// Walking a text line by line and word by word.
#pragma once
#include <string_view>
#include <vector>

// Calls visit(line_number, line) for every line of `text` (numbered from 1), without its
// line feed or carriage return. A text ending in a line feed has no empty last line.
template <class Visit>
void for_each_line(std::string_view text, Visit visit) {
  int line_number = 0;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(at, end - at);
    at = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    visit(++line_number, line);
  }
}

// The words of `s` separated by blanks and tabs.
inline std::vector<std::string_view> words_of(std::string_view s) {
  std::vector<std::string_view> words;
  size_t at = 0;
  while (at < s.size()) {
    while (at < s.size() && (s[at] == ' ' || s[at] == '\t')) ++at;
    size_t end = at;
    while (end < s.size() && s[end] != ' ' && s[end] != '\t') ++end;
    if (end > at) words.push_back(s.substr(at, end - at));
    at = end;
  }
  return words;
}
