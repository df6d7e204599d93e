#include "usi/set_position.h"

#include <charconv>
#include <cstdio>
#include <string>

#include "movegen/attacks.h"
#include "movegen/legal.h"
#include "position/game_state.h"
#include "position/make_move.h"
#include "position/move_text.h"
#include "position/position.h"
#include "position/sfen.h"
#include "position/start_position.h"

namespace {
constexpr int32_t MAX_MOVE_NUMBER = 30000;  // keeps game_ply far from overflowing its uses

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

// At most 64 characters of `text`, anything but printable ASCII shown as "?".
std::string shown(std::string_view text) {
  constexpr size_t SHOWN = 64;
  std::string out;
  for (size_t n = 0; n < text.size() && n < SHOWN; ++n) out += text[n] > ' ' && text[n] < 127 ? text[n] : '?';
  if (text.size() > SHOWN) out += "...";
  return out;
}

// Names the word on an "info string" line.
void report_bad_move(std::string_view word, int ply) {
  std::printf("info string position: bad move %s at ply %d, later moves ignored\n", shown(word).c_str(), ply + 1);
}

// Replays the move words of `line` from `*pos` on the root position, `side` to
// move first, until the end of the line, an empty word or a bad move (named on
// an "info string" line; `first_ply` numbers it). Returns the number replayed.
int replay_moves(std::string_view line, size_t pos, int side, int first_ply) {
  std::string_view word;
  int n = 0;
  while (next_word(line, &pos, &word) && !word.empty()) {
    Move move;
    if (!decode_usi_move(word, side, root_position, &move) || !is_legal_by_rules(side, root_position, move)) {
      report_bad_move(word, first_ply + n);
      break;
    }
    game_history.push_back(root_position);
    make_move(side, root_position, move);
    ++n;
    side = 1 - side;
  }
  return n;
}

// game_ply for a position given by SFEN: the moves before `move_number`, made
// to agree with `side` (the side to move is game_ply's parity). Ply 0 belongs
// to the start position alone, which the fixed first move assumes.
int32_t sfen_game_ply(const Position& p, int side, int32_t move_number) {
  int32_t ply = move_number - 1;
  if (ply % 2 != side) ++ply;
  if (ply == 0) {
    Position start;
    set_start_position(start);
    if (!same_position(p, start)) ply = 2;
  }
  return ply;
}

// "position sfen BOARD SIDE HANDS [NUMBER] [moves ...]" from `pos` (after "sfen").
void set_sfen_position(std::string_view line, size_t pos) {
  std::string sfen;
  std::string_view word;
  int32_t move_number = 1;
  int fields = 0;
  size_t moves_pos = std::string_view::npos;
  while (next_word(line, &pos, &word)) {
    if (word == "moves") {
      moves_pos = pos;
      break;
    }
    if (word.empty()) continue;
    if (++fields == 4) {
      const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), move_number);
      if (ec != std::errc() || end != word.data() + word.size() || move_number < 1 || move_number > MAX_MOVE_NUMBER)
        move_number = -1;
    }
    if (!sfen.empty()) sfen += ' ';
    sfen += word;
  }
  Position p;
  int side = BLACK;
  std::string error;
  if (move_number < 0) error = "bad move number";
  if (error.empty() && parse_sfen(sfen, p, &side, &error) &&
      find_attacker(1 - side, p, p.king_square[1 - side]) != -1)
    error = "the side not to move is in check";
  if (!error.empty()) {
    std::printf("info string position: bad sfen '%s': %s; position unchanged\n", shown(sfen).c_str(), error.c_str());
    return;
  }
  root_position = p;
  game_history.clear();
  const int32_t base = sfen_game_ply(p, side, move_number);
  game_ply = base;
  if (moves_pos != std::string_view::npos) game_ply = base + replay_moves(line, moves_pos, side, base);
}
}  // namespace

void set_position(std::string_view line) {
  size_t pos = 0;
  std::string_view word;
  // "position sfen ..."
  if (next_word(line, &pos, &word) && next_word(line, &pos, &word) && word == "sfen") {
    set_sfen_position(line, pos);
    return;
  }

  // 1. Skip the first three words.
  pos = 0;
  int skipped = 0;
  while (skipped < 3 && next_word(line, &pos, &word)) ++skipped;

  // 2. Start position.
  set_start_position(root_position);
  game_ply = 0;
  game_history.clear();
  if (skipped < 3) return;

  // 3. Replay until the end of the line, an empty word or a bad move.
  game_ply = replay_moves(line, pos, BLACK, 0);
}
