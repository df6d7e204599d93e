#include "records/kif_game.h"

#include <cstdlib>

#include "position/piece.h"
#include "records/game_list.h"
#include "records/text_encoding.h"
#include "records/text_lines.h"

namespace {
// Takes `word` off the front of `s` when it is there.
bool take(std::string_view& s, std::string_view word) {
  if (!s.starts_with(word)) return false;
  s.remove_prefix(word.size());
  return true;
}

// Drops blanks, tabs and ideographic spaces (U+3000) from the front of `s`.
void skip_blanks(std::string_view& s) {
  while (take(s, " ") || take(s, "\t") || take(s, "\xE3\x80\x80")) {
  }
}

// Strips blanks at both ends.
std::string_view trimmed(std::string_view s) {
  skip_blanks(s);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  while (s.ends_with("\xE3\x80\x80")) s.remove_suffix(3);
  return s;
}

// A digit 1..9, full-width (as KIF writes files) or ASCII; 0 when none.
int take_digit(std::string_view& s) {
  static constexpr std::string_view FULL[] = {"１", "２", "３", "４", "５", "６", "７", "８", "９"};
  for (int d = 1; d <= 9; ++d)
    if (take(s, FULL[d - 1])) return d;
  if (!s.empty() && s[0] >= '1' && s[0] <= '9') {
    const int d = s[0] - '0';
    s.remove_prefix(1);
    return d;
  }
  return 0;
}

// A rank 1..9 in kanji numerals (as KIF writes ranks), or a digit; 0 when none.
int take_rank(std::string_view& s) {
  static constexpr std::string_view KANJI[] = {"一", "二", "三", "四", "五",
                                               "六", "七", "八", "九"};
  for (int r = 1; r <= 9; ++r)
    if (take(s, KANJI[r - 1])) return r;
  return take_digit(s);
}

// A piece name, longest first; EMPTY when none.
int take_piece(std::string_view& s) {
  struct Name {
    std::string_view text;
    int type;
  };
  static constexpr Name NAMES[] = {
      {"成香", NY}, {"成桂", NK}, {"成銀", NG}, {"歩", FU}, {"香", KY}, {"桂", KE}, {"銀", GI},
      {"金", KI},   {"角", KA},   {"飛", HI},   {"玉", OU}, {"王", OU}, {"と", TO}, {"杏", NY},
      {"圭", NK},   {"全", NG},   {"馬", UM},   {"龍", RY}, {"竜", RY},
  };
  for (const Name& n : NAMES)
    if (take(s, n.text)) return n.type;
  return EMPTY;
}

// How a game ends by an end line: the winner relative to the side to move there.
enum class Ending { NONE, MOVER_LOST, MOVER_WON, NO_RESULT };

Ending take_ending(std::string_view& s) {
  struct Word {
    std::string_view text;
    Ending ending;
  };
  static constexpr Word WORDS[] = {
      {"投了", Ending::MOVER_LOST},     {"詰み", Ending::MOVER_LOST},
      {"切れ負け", Ending::MOVER_LOST}, {"反則負け", Ending::MOVER_LOST},
      {"反則勝ち", Ending::MOVER_WON},  {"入玉勝ち", Ending::MOVER_WON},
      {"中断", Ending::NO_RESULT},      {"千日手", Ending::NO_RESULT},
      {"持将棋", Ending::NO_RESULT},
  };
  for (const Word& w : WORDS)
    if (take(s, w.text)) return w.ending;
  return Ending::NONE;
}

// A game of the text being read.
struct KifGame {
  GameReplay replay;
  int last_to = -1;        // destination of the last move, for 同
  bool any_line = false;   // a move or end line was read (a header after it starts a new game)
  bool skipped = false;    // not an even game from the start position: its moves are not read
  bool branches = false;   // past the main line
  bool ended = false;      // an end line was read
  bool after_end = false;  // a move line followed it
  bool cut = false;        // stopped before an unreadable or illegal move
};

class KifReader {
 public:
  explicit KifReader(std::vector<std::string>* notes) : list(notes) { begin_game(); }

  void read(std::string_view text) {
    for_each_line(text, [this](int line_number, std::string_view line) {
      list.set_line(line_number);
      this->line(line);
    });
    end_game();
  }

  GameList list;

 private:
  void note(const std::string& text) { list.note(text); }

  void begin_game() {
    game_ = KifGame{};
    start_replay(&game_.replay);
  }

  void end_game() {
    if (!game_.skipped) list.keep(game_.replay, game_.ended, game_.cut);
    begin_game();
  }

  void skip_game(const std::string& why) {
    if (!game_.skipped) note(why + "; game skipped");
    game_.skipped = true;
  }

  void line(std::string_view raw) {
    std::string_view s = trimmed(raw);
    if (s.empty() || s[0] == '*' || s[0] == '#' || s[0] == '&') return;
    if (s[0] >= '0' && s[0] <= '9') return move_line(s);
    if (s.starts_with("変化")) {
      game_.branches = true;
      return;
    }
    // A board diagram: a position other than the standard start.
    if (s[0] == '|' || s == "先手番" || s == "後手番" || s == "下手番" || s == "上手番") {
      if (game_.any_line || game_.branches) end_game();
      return skip_game("a board diagram (only games from the standard start are read)");
    }
    const size_t colon = s.find("：");
    if (colon == std::string_view::npos) return;  // "まで…", the column titles, anything else
    if (game_.any_line || game_.branches) end_game();
    const std::string_view key = trimmed(s.substr(0, colon));
    const std::string_view value = trimmed(s.substr(colon + std::string_view("：").size()));
    if (key == "手合割" && value != "平手")
      skip_game("handicap '" + std::string(value) + "' (only even games are read)");
    if (key.ends_with("持駒"))
      skip_game("pieces in hand (only games from the standard start are read)");
  }

  void move_line(std::string_view s) {
    game_.any_line = true;
    if (game_.branches || game_.skipped || game_.cut) return;
    if (game_.ended) {
      // The result stands; the stray lines are named once.
      if (!game_.after_end) note("moves after the game's end line are ignored");
      game_.after_end = true;
      return;
    }
    const std::string text(s);
    int number = 0;
    for (; !s.empty() && s[0] >= '0' && s[0] <= '9'; s.remove_prefix(1))
      if (number < 100000) number = number * 10 + (s[0] - '0');
    skip_blanks(s);
    GameReplay& r = game_.replay;
    const int expected = static_cast<int>(r.game.moves.size()) + 1;
    if (number != expected)
      return cut("move number " + std::to_string(number) + " where " + std::to_string(expected) +
                 " was due in '" + text + "'");
    if (const Ending e = take_ending(s); e != Ending::NONE) {
      game_.ended = true;
      r.game.winner = e == Ending::MOVER_LOST  ? 1 - r.side
                      : e == Ending::MOVER_WON ? r.side
                                               : NO_WINNER;
      return;
    }
    Move m;
    if (!decode_move(s, &m)) return cut("unreadable move '" + text + "'");
    if (!replay_move(&r, m)) return cut("illegal move '" + text + "'");
    game_.last_to = m.to;
  }

  // Reads "<destination><piece>[成|不成|打][(FR)]" into from, to and promote, checking
  // that the piece named stands on the origin square (or is dropped unpromoted).
  bool decode_move(std::string_view s, Move* m) {
    const GameReplay& r = game_.replay;
    if (take(s, "同")) {
      if (game_.last_to < 0) return false;
      m->to = static_cast<int8_t>(game_.last_to);
      skip_blanks(s);
    } else {
      const int file = take_digit(s);
      const int rank = take_rank(s);
      if (file == 0 || rank == 0) return false;
      m->to = static_cast<int8_t>(make_square(file, rank));
    }
    const int type = take_piece(s);
    if (type == EMPTY) return false;
    const bool promotes = take(s, "成");
    const bool stays = !promotes && take(s, "不成");
    const bool drop = !promotes && !stays && take(s, "打");
    m->promote = promotes ? 1 : 0;
    if (s.size() >= 4 && s[0] == '(' && s[3] == ')' && !drop) {
      const int file = s[1] - '0', rank = s[2] - '0';
      if (file < 1 || file > 9 || rank < 1 || rank > 9) return false;
      m->from = static_cast<int8_t>(make_square(file, rank));
      const int code = r.position.board[m->from];
      const bool own = r.side == BLACK ? code > 0 : code < 0;
      if (!own || std::abs(code) != type) return false;
      if (promotes && promote_piece[type] == type) return false;
      return true;
    }
    // No origin: a drop, of an unpromoted piece other than the king.
    if (promotes || stays || type >= OU) return false;
    m->from = static_cast<int8_t>(-type);
    return true;
  }

  void cut(const std::string& why) {
    note(why + "; the game is cut there");
    game_.cut = true;
  }

  KifGame game_;
};
}  // namespace

std::vector<GameRecord> read_kif_games(std::string_view bytes, std::vector<std::string>* notes) {
  const std::string text = record_text_as_utf8(bytes);
  KifReader reader(notes);
  reader.read(text);
  return reader.list.games;
}
