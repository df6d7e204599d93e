/*
 * Turns the text of a position file into positions in two stages. The first splits it into
 * numbered entries and reads only the known result from the comment. The second parses an entry's
 * position text, either as an SFEN or by replaying moves from the start position, so a bad
 * position is reported only when its own entry is read.
 */
#include "tools/mate_batch/position_file.h"

#include <charconv>

#include "movegen/legal.h"
#include "position/make_move.h"
#include "position/move_text.h"
#include "position/sfen.h"
#include "position/start_position.h"

namespace {
// A carriage return separates words too, so "\r\n" line ends leave no trace in the last word.
std::vector<std::string_view> words_of(std::string_view text) {
  std::vector<std::string_view> words;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r')) ++i;
    size_t j = i;
    while (j < text.size() && text[j] != ' ' && text[j] != '\t' && text[j] != '\r') ++j;
    if (j > i) words.push_back(text.substr(i, j - i));
    i = j;
  }
  return words;
}

// "mate N ..." names the known length, "nomate ..." a position without mate.
int known_result(std::string_view note) {
  const std::vector<std::string_view> words = words_of(note);
  if (!words.empty() && words[0] == "nomate") return 0;
  int plies = -1;
  if (words.size() >= 2 && words[0] == "mate") {
    const std::string_view n = words[1];
    const auto [end, ec] = std::from_chars(n.data(), n.data() + n.size(), plies);
    // "3x" or "-3" counts as no label, not as a length of 3.
    if (ec != std::errc() || end != n.data() + n.size() || plies < 0) plies = -1;
  }
  return plies;
}
}  // namespace

std::vector<MatePositionLine> mate_position_lines(std::string_view text) {
  std::vector<MatePositionLine> lines;
  int number = 0;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view row = text.substr(start, end - start);
    start = end + 1;
    // Counts skipped rows too, so the numbers match the file.
    ++number;
    const size_t hash = row.find('#');
    const std::string_view note = hash == std::string_view::npos ? "" : row.substr(hash + 1);
    const std::string_view position = row.substr(0, hash);
    if (words_of(position).empty()) continue;
    lines.push_back({number, position, known_result(note)});
  }
  return lines;
}

bool replay_moves(const std::vector<std::string_view>& moves, Position* p, int* side, std::string* error) {
  set_start_position(*p);
  *side = BLACK;
  for (std::string_view word : moves) {
    Move m;
    // Decoding needs the position and side reached so far, so each move is checked before the next
    // is read.
    if (!decode_usi_move(word, *side, *p, &m) || !is_legal_by_rules(*side, *p, m)) {
      *error = std::string(word);
      *error = "'" + *error + "' is not a legal move here";
      return false;
    }
    make_move(*side, *p, m);
    *side = 1 - *side;
  }
  return true;
}

bool read_position(std::string_view text, Position* p, int* side, std::string* error) {
  const std::vector<std::string_view> words = words_of(text);
  if (words.empty()) {
    *error = "empty position";
    return false;
  }
  if (words[0] == "startpos") {
    // "startpos" alone leaves no moves to replay and yields the start position.
    const size_t first = words.size() > 1 && words[1] == "moves" ? 2 : 1;
    return replay_moves(std::vector<std::string_view>(words.begin() + first, words.end()), p, side, error);
  }
  // Only blanks can precede the keyword here, so the first match is the keyword.
  if (words[0] == "sfen") text = text.substr(text.find("sfen") + 4);
  return parse_sfen(text, *p, side, error);
}
