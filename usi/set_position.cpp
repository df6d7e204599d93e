#include "usi/set_position.h"

#include <cstdio>

#include "movegen/legal.h"
#include "position/make_move.h"
#include "position/position.h"
#include "usi/usi_move.h"

namespace {
// The next word of `line` from `*pos`: up to a blank, a line feed or the end of
// the line. Advances `*pos` past the separator; false when no word starts there.
bool next_word(std::string_view line, size_t* pos, std::string_view* word) {
  if (*pos > line.size()) return false;
  size_t end = line.find_first_of(" \n", *pos);
  if (end == std::string_view::npos) end = line.size();
  *word = line.substr(*pos, end - *pos);
  *pos = end + 1;
  return true;
}

// Names the word on an "info string" line: at most 64 characters of it, anything
// but printable ASCII shown as "?".
void report_bad_move(std::string_view word, int ply) {
  constexpr size_t SHOWN = 64;
  char shown[SHOWN + 4] = {};
  size_t n = 0;
  for (; n < word.size() && n < SHOWN; ++n) shown[n] = word[n] > ' ' && word[n] < 127 ? word[n] : '?';
  if (word.size() > SHOWN) std::snprintf(shown + n, 4, "...");
  std::printf("info string position: bad move %s at ply %d, later moves ignored\n", shown, ply + 1);
}
}  // namespace

void set_position(std::string_view line) {
  // 1. Skip the first three words.
  size_t pos = 0;
  std::string_view word;
  int skipped = 0;
  while (skipped < 3 && next_word(line, &pos, &word)) ++skipped;

  // 2. Start position.
  set_start_position(root_position);
  game_ply = 0;
  if (skipped < 3) return;

  // 3. Replay until the end of the line, an empty word or a bad move.
  int side = BLACK;
  int n = 0;
  while (next_word(line, &pos, &word) && !word.empty()) {
    Move move;
    if (!decode_usi_move(word, side, root_position, &move) || !is_legal_by_rules(side, root_position, move)) {
      report_bad_move(word, n);
      break;
    }
    make_move(side, root_position, move);
    ++n;
    side = 1 - side;
  }
  game_ply = n;
}
