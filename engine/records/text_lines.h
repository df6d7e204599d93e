// Walking a text line by line.
#pragma once
#include <string_view>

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
