/*
 * Splits a labelled-position line into exactly four fields and checks each before accepting the
 * line. The position text is only tested for being non-empty; the caller must still parse it,
 * while the line is alive. On failure the output may be partly overwritten.
 */
#include "tools/learn/labelled_positions.h"

#include <charconv>

namespace {
// The next tab-separated field of `rest`, which loses it and its tab.
std::string_view next_field(std::string_view* rest, bool* last) {
  const size_t tab = rest->find('\t');
  *last = tab == std::string_view::npos;
  // With no tab left, tab is npos and substr returns the whole remainder.
  const std::string_view field = rest->substr(0, tab);
  *rest = *last ? std::string_view() : rest->substr(tab + 1);
  return field;
}

template <class T>
bool whole_number(std::string_view text, T* out) {
  // from_chars accepts a leading number, so "1e3" would pass as 1 without the end-pointer test
  // below.
  const auto r = std::from_chars(text.data(), text.data() + text.size(), *out);
  return !text.empty() && r.ec == std::errc() && r.ptr == text.data() + text.size();
}
}  // namespace

bool parse_labelled_position(std::string_view line, LabelledPositionLine* out, std::string* error) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  std::string_view fields[4];
  bool last = false;
  for (int i = 0; i < 4; ++i) {
    // Set by the previous pass: "a<TAB>b" runs out at the second field and is refused on the third
    // pass.
    if (last) {
      *error = "expected 4 tab-separated fields";
      return false;
    }
    fields[i] = next_field(&line, &last);
  }
  if (!last) {
    *error = "more than 4 fields";
    return false;
  }
  if (!whole_number(fields[0], &out->game) || out->game < 0) {
    *error = "bad game number '" + std::string(fields[0]) + "'";
    return false;
  }
  if (!whole_number(fields[1], &out->result) || out->result < -1 || out->result > 1) {
    *error = "bad result '" + std::string(fields[1]) + "'";
    return false;
  }
  if (fields[2].empty()) {
    *error = "empty position";
    return false;
  }
  out->sfen = fields[2];
  if (!whole_number(fields[3], &out->label) || out->label < -30000 || out->label > 30000) {
    *error = "bad label '" + std::string(fields[3]) + "'";
    return false;
  }
  return true;
}
