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

void report_bad_move(std::string_view word, int ply) {
  constexpr int SHOWN = 64;  // a runaway word is not echoed whole
  int shown = word.size() > SHOWN ? SHOWN : static_cast<int>(word.size());
  std::printf("info string position: bad move %.*s%s at ply %d, later moves ignored\n", shown,
              word.data(), word.size() > SHOWN ? "..." : "", ply + 1);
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
