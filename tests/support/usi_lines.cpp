/*
 * Checks engine output line by line against the USI forms a GUI accepts. is_usi_line sorts a line
 * by its opening words and passes "info" lines to is_standard_info, which walks the fields from
 * left to right. Moves are checked for form only, not for legality in the game.
 */
#include "tests/support/usi_lines.h"

#include <sstream>

#include "position/move_text.h"
#include "position/position.h"
#include "position/start_position.h"

namespace {
// Rejects an empty word and a lone sign; a sign is accepted only when signed_number is set.
bool is_number(const std::string& w, bool signed_number = false) {
  size_t i = signed_number && !w.empty() && (w[0] == '-' || w[0] == '+') ? 1 : 0;
  if (i >= w.size()) return false;
  for (; i < w.size(); ++i)
    if (w[i] < '0' || w[i] > '9') return false;
  return true;
}

// The form of a move text (decoded on the start position: legality is the caller's).
bool is_move_text(const std::string& w) {
  Position start;
  set_start_position(start);
  Move m;
  return decode_usi_move(w, BLACK, start, &m);
}
}  // namespace

std::vector<std::string> words_of(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

bool is_standard_info(const std::string& line) {
  const std::vector<std::string> w = words_of(line);
  // Word 0 is taken to be "info" unchecked. Each branch leaves i on the last word it used: in
  // "info depth 5 score cp -30 pv 7g7f", i stops at 1, 3 and 6.
  for (size_t i = 1; i < w.size(); ++i) {
    const std::string& key = w[i];
    // The rest of the line is free text, so checking ends here, but at least one word must follow.
    if (key == "string") return i + 1 < w.size();
    if (key == "pv") {
      if (i + 1 >= w.size()) return false;  // an empty pv
      // A pv takes all remaining words, so any field placed after it makes the line fail.
      for (size_t j = i + 1; j < w.size(); ++j)
        if (!is_move_text(w[j])) return false;
      return true;
    }
    if (key == "score") {
      if (i + 2 >= w.size() || (w[i + 1] != "cp" && w[i + 1] != "mate") ||
          !is_number(w[i + 2], true))
        return false;
      i += 2;
      // The bound is an optional extra word after the number.
      if (i + 1 < w.size() && (w[i + 1] == "lowerbound" || w[i + 1] == "upperbound")) ++i;
      continue;
    }
    if (key == "depth" || key == "seldepth" || key == "time" || key == "nodes" || key == "nps" ||
        key == "hashfull" || key == "multipv" || key == "currmovenumber") {
      if (i + 1 >= w.size() || !is_number(w[i + 1])) return false;
      ++i;
      continue;
    }
    if (key == "currmove" && i + 1 < w.size() && is_move_text(w[i + 1])) {
      ++i;
      continue;
    }
    // Reached by unknown keys and by a currmove without a valid move.
    return false;
  }
  // False for a bare "info", which has no fields.
  return w.size() > 1;
}

bool is_usi_line(const std::string& line) {
  for (const char* start : {"id name ", "id author ", "option name "})
    if (line.rfind(start, 0) == 0) return true;
  if (line == "usiok" || line == "readyok") return true;
  if (line.rfind("info ", 0) == 0) return is_standard_info(line);
  const std::vector<std::string> w = words_of(line);
  if (!w.empty() && w[0] == "bestmove") {
    if (w.size() == 2) return w[1] == "resign" || w[1] == "win" || is_move_text(w[1]);
    // Both words must be moves here, so "bestmove resign ponder 7g7f" is refused.
    return w.size() == 4 && is_move_text(w[1]) && w[2] == "ponder" && is_move_text(w[3]);
  }
  // The answer to "go mate": a line of moves, "nomate" or "timeout".
  if (!w.empty() && w[0] == "checkmate") {
    if (w.size() == 2 && (w[1] == "nomate" || w[1] == "timeout")) return true;
    for (size_t i = 1; i < w.size(); ++i)
      if (!is_move_text(w[i])) return false;
    // "checkmate" with nothing after it passes the loop untouched and is refused here.
    return w.size() > 1;
  }
  return false;
}
