/*
 * Turns a text line into a result, moves and labels, and supplies the two position helpers the
 * header's replay template calls at each ply. The full parser cuts the line at its second tab,
 * gives the front part to the result-and-moves parser and reads the labels itself. Moves are only
 * split here; an illegal one shows up at replay. They stay views into the caller's text, which
 * must outlive their use.
 */
#include "tools/learn/labelled_games.h"

#include <charconv>

#include "movegen/attacks.h"
#include "movegen/legal.h"
#include "position/make_move.h"
#include "position/move_text.h"

namespace {
std::vector<std::string_view> split_words(std::string_view text) {
  std::vector<std::string_view> words;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && text[i] == ' ') ++i;
    size_t j = i;
    while (j < text.size() && text[j] != ' ') ++j;
    if (j > i) words.push_back(text.substr(i, j - i));
    i = j;
  }
  return words;
}
}  // namespace

bool parse_game_moves(std::string_view line, LabelledGame* game, std::string* error) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  const size_t t1 = line.find('\t');
  if (t1 == std::string_view::npos) {
    *error = "expected RESULT<TAB>MOVES";
    return false;
  }
  const std::string_view result = line.substr(0, t1);
  if (result == "1") game->result = 1;
  else if (result == "-1") game->result = -1;
  else if (result == "0") game->result = 0;
  else {
    *error = "result is not 1, -1 or 0";
    return false;
  }
  const size_t t2 = line.find('\t', t1 + 1);
  // Without a second tab the length is npos, so the moves run to the end of the line. For
  // "1\t7g7f\t0", t1 = 1 and t2 = 6 give length 4.
  game->moves = split_words(line.substr(t1 + 1, t2 == std::string_view::npos ? t2 : t2 - t1 - 1));
  return true;
}

bool parse_labelled_game(std::string_view line, LabelledGame* game, std::string* error) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  const size_t t1 = line.find('\t');
  const size_t t2 = t1 == std::string_view::npos ? t1 : line.find('\t', t1 + 1);
  if (t2 == std::string_view::npos) {
    *error = "expected three tab-separated fields";
    return false;
  }
  if (!parse_game_moves(line.substr(0, t2), game, error)) return false;
  game->labels.clear();
  for (std::string_view word : split_words(line.substr(t2 + 1))) {
    int32_t v = 0;
    const auto r = std::from_chars(word.data(), word.data() + word.size(), v);
    // from_chars stops at the first character that doesn't fit, so the end pointer is compared
    // too: "3x" would otherwise pass as 3.
    if (r.ec != std::errc() || r.ptr != word.data() + word.size() || v < -30000 || v > 30000) {
      *error = "bad label '" + std::string(word) + "'";
      return false;
    }
    game->labels.push_back(v);
  }
  // Replay reads labels[ply] up to and including ply == moves.size(), unchecked; this equality
  // keeps that index in range.
  if (game->labels.size() != game->moves.size() + 1) {
    *error = std::to_string(game->moves.size()) + " moves but " +
             std::to_string(game->labels.size()) + " labels";
    return false;
  }
  return true;
}

bool play_labelled_move(std::string_view word, int side, Position& p) {
  Move m;
  if (!decode_usi_move(word, side, p, &m) || !is_legal_by_rules(side, p, m)) return false;
  make_move(side, p, m);
  return true;
}

bool side_in_check(int side, const Position& p) {
  return find_attacker(side, p, p.king_square[side]) >= 0;
}
