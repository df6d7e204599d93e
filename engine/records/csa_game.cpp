#include "records/csa_game.h"

#include <cstdlib>
#include <cstring>

#include "position/piece.h"
#include "position/start_position.h"
#include "records/game_list.h"
#include "records/records.h"
#include "records/text_lines.h"

namespace {
// A game of the text being read.
struct CsaGame {
  GameReplay replay;
  int8_t board[81] = {};      // from P1..P9 rows
  int rows_seen = 0;          // bit r-1 for row Pr
  bool setup_failed = false;  // not the standard start: its moves are skipped
  bool ended = false;         // an ending statement (%...) was read
  bool cut = false;           // stopped before an unreadable or illegal move
};

class CsaReader {
 public:
  explicit CsaReader(std::vector<std::string>* notes) : list(notes) { begin_game(); }

  void read(std::string_view text) {
    for_each_line(text, [this](int line_number, std::string_view line) {
      list.set_line(line_number);
      if (!line.empty() && line[0] == '\'') return;  // comment, commas included
      // Several statements may share a line, separated by commas.
      size_t from = 0;
      while (from <= line.size()) {
        size_t comma = line.find(',', from);
        if (comma == std::string_view::npos) comma = line.size();
        statement(line.substr(from, comma - from));
        from = comma + 1;
      }
    });
    end_game();
  }

  GameList list;

 private:
  void note(const std::string& text) { list.note(text); }

  void begin_game() {
    game_ = CsaGame{};
    start_replay(&game_.replay);
  }

  void end_game() {
    list.keep(game_.replay, game_.ended, game_.cut);
    begin_game();
  }

  void statement(std::string_view s) {
    if (s.empty()) return;
    switch (s[0]) {
      case '/': end_game(); return;
      case 'P': setup(s); return;
      case '%': ending(s); return;
      case '+':
      case '-':
        if (s.size() == 1) {
          if (s[0] == '-' && moves_allowed()) fail_setup("WHITE moves first");
          return;
        }
        move(s);
        return;
      default: return;  // V, N, $, T and anything unknown
    }
  }

  // True while setup statements still count (no move read yet).
  bool moves_allowed() const { return game_.replay.game.moves.empty() && !game_.ended; }

  void fail_setup(const char* why) {
    if (!game_.setup_failed) note(std::string("not the standard start position (") + why + "); game skipped");
    game_.setup_failed = true;
  }

  void setup(std::string_view s) {
    if (!moves_allowed()) return;
    if (s.size() >= 2 && s[1] == 'I') {
      if (s.size() > 2) fail_setup("handicap");
      std::memcpy(game_.board, START_BOARD, sizeof game_.board);
      game_.rows_seen = 0x1FF;
      return;
    }
    if (s.size() >= 2 && (s[1] == '+' || s[1] == '-')) {
      if (s.size() > 2) fail_setup("pieces placed or in hand");
      return;
    }
    if (s.size() >= 2 && s[1] >= '1' && s[1] <= '9') {
      const int rank = s[1] - '0';
      for (int i = 0; i < 9; ++i) {
        // Writers may trim the row's trailing blanks.
        std::string cell(3, ' ');
        for (int k = 0; k < 3 && 2 + 3 * i + k < static_cast<int>(s.size()); ++k) cell[k] = s[2 + 3 * i + k];
        int code = 0;
        if (cell != " * ") {
          const int type = csa_piece_type(cell[1], cell[2]);
          if (type == EMPTY || (cell[0] != '+' && cell[0] != '-')) {
            fail_setup("unreadable board row");
            return;
          }
          code = cell[0] == '+' ? type : -type;
        }
        game_.board[(rank - 1) * 9 + i] = static_cast<int8_t>(code);
      }
      game_.rows_seen |= 1 << (rank - 1);
      return;
    }
    fail_setup("unknown position statement");
  }

  // Before the first move: the position given must be the start position.
  bool check_setup() {
    if (game_.setup_failed) return false;
    if (game_.rows_seen == 0) return true;  // no position given: the standard one
    if (game_.rows_seen != 0x1FF || std::memcmp(game_.board, START_BOARD, sizeof game_.board) != 0)
      fail_setup("board differs");
    return !game_.setup_failed;
  }

  void cut(const std::string& why) {
    note(why + "; the game is cut there");
    game_.cut = true;
  }

  void move(std::string_view s) {
    if (game_.ended || game_.cut) return;
    if (game_.replay.game.moves.empty() && !check_setup()) return;
    GameReplay& r = game_.replay;
    const std::string text(s);
    Move m;
    int type_after;
    if (s.size() != 7 || !decode_record_token(s.substr(1), &m, &type_after)) return cut("unreadable move '" + text + "'");
    if ((s[0] == '+') != (r.side == BLACK)) return cut("move '" + text + "' by the side not to move");
    if (m.from >= 0) {
      // The name is the piece after the move: the same piece, or its promoted form.
      const int code = r.position.board[m.from];
      const int type = std::abs(code);
      const bool own = r.side == BLACK ? code > 0 : code < 0;
      if (!own) return cut("move '" + text + "' from a square without a piece of the mover");
      if (type_after == type) m.promote = 0;
      else if (promote_piece[type] == type_after) m.promote = 1;
      else return cut("move '" + text + "' names another piece than the one on its square");
    }
    if (!replay_move(&r, m)) cut("illegal move '" + text + "'");
  }

  void ending(std::string_view s) {
    if (game_.ended || game_.cut) return;
    const int side = game_.replay.side;
    game_.ended = true;
    int& winner = game_.replay.game.winner;
    if (s == "%TORYO" || s == "%TSUMI" || s == "%TIME_UP") winner = 1 - side;  // the side to move lost
    else if (s == "%KACHI") winner = side;
    else if (s == "%+ILLEGAL_ACTION") winner = WHITE;
    else if (s == "%-ILLEGAL_ACTION") winner = BLACK;
    else winner = NO_WINNER;  // draws, interruptions, disputed endings
  }

  CsaGame game_;
};
}  // namespace

std::vector<GameRecord> read_csa_games(std::string_view text, std::vector<std::string>* notes) {
  CsaReader reader(notes);
  reader.read(text);
  return reader.list.games;
}
