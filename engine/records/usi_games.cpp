#include "records/usi_games.h"

#include "position/move_text.h"
#include "records/text_lines.h"

namespace {
// Reads the labelled form's result field; false when it is not 1, -1 or 0.
bool parse_result(std::string_view field, int* winner) {
  if (field == "1") *winner = BLACK;
  else if (field == "-1") *winner = WHITE;
  else if (field == "0") *winner = NO_WINNER;
  else return false;
  return true;
}
}  // namespace

std::vector<GameRecord> read_usi_games(std::string_view text, std::vector<std::string>* notes) {
  std::vector<GameRecord> games;
  for_each_line(text, [&](int line_number, std::string_view line) {
    auto note = [&](const std::string& what) {
      notes->push_back("line " + std::to_string(line_number) + ": " + what);
    };
    if (line.empty() || line[0] == '#') return;

    // 1. The labelled form: result, then the moves, then labels that are not used here.
    int winner = NO_WINNER;
    const size_t tab = line.find('\t');
    if (tab != std::string_view::npos) {
      if (!parse_result(line.substr(0, tab), &winner)) {
        note("result '" + std::string(line.substr(0, tab)) + "' is not 1, -1 or 0; line skipped");
        return;
      }
      line = line.substr(tab + 1);
      line = line.substr(0, line.find('\t'));
    }
    // 2. The moves, after an optional "position startpos moves".
    std::vector<std::string_view> words = words_of(line);
    size_t first = 0;
    if (first < words.size() && words[first] == "position") ++first;
    if (first < words.size() && words[first] == "startpos") ++first;
    if (first < words.size() && words[first] == "moves") ++first;
    // 3. Replay; the first unreadable or illegal move cuts the game.
    GameReplay r;
    start_replay(&r);
    r.game.winner = winner;
    for (size_t i = first; i < words.size(); ++i) {
      Move m;
      if (!decode_usi_move(words[i], r.side, r.position, &m) || !replay_move(&r, m)) {
        note("move " + std::to_string(i - first + 1) + " '" + std::string(words[i]) +
             "' is not a legal move; the game is cut there");
        r.game.winner = NO_WINNER;
        break;
      }
    }
    if (!r.game.moves.empty()) games.push_back(r.game);
  });
  return games;
}
