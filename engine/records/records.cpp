/*
 * Converts between six-character move tokens and Move values, and loads a game file made of line
 * pairs. read_csa_records hands the second line of each pair to decode_record_line, which cuts it
 * into tokens for decode_record_token; record_token goes the opposite way. Both directions share
 * CSA_NAMES, whose index is the piece type.
 */
#include "records/records.h"

#include <cstdlib>

#include "position/piece.h"

namespace {
constexpr int TOKEN_CHARS = 6;
// CSA names by piece type 1..14.
constexpr const char* CSA_NAMES[15] = {"",   "FU", "KY", "KE", "GI", "KI", "KA", "HI",
                                       "OU", "TO", "NY", "NK", "NG", "UM", "RY"};

bool is_coordinate(char c) { return c >= '1' && c <= '9'; }

// Both digits must have passed is_coordinate; file '7', rank '7' gives square 56.
int square_of(char file, char rank) { return make_square(file - '0', rank - '0'); }

// Reads one line of any length without its line feed (and carriage return). Returns
// false at the end of the file when nothing was read.
bool read_line(std::FILE* file, std::string* line) {
  line->clear();
  int c;
  bool any = false;
  while ((c = std::fgetc(file)) != EOF) {
    any = true;
    if (c == '\n') break;
    line->push_back(static_cast<char>(c));
  }
  if (!line->empty() && line->back() == '\r') line->pop_back();
  // True for a blank line too, so a game without moves is not taken for the end of the file.
  return any;
}
}  // namespace

int csa_piece_type(char first, char second) {
  for (int type = FU; type <= RY; ++type)
    if (CSA_NAMES[type][0] == first && CSA_NAMES[type][1] == second) return type;
  return EMPTY;
}

bool decode_record_token(std::string_view t, Move* m, int* type_after) {
  if (t.size() != TOKEN_CHARS) return false;
  const int type = csa_piece_type(t[4], t[5]);
  if (!is_coordinate(t[2]) || !is_coordinate(t[3]) || type == EMPTY) return false;
  // A drop stores the negated type as its origin: "0055KA" gives from = -6. A half drop such as
  // "07" fails the coordinate test below.
  if (t[0] == '0' && t[1] == '0') {
    if (type > HI) return false;  // only unpromoted pieces other than the king are dropped
    m->from = static_cast<int8_t>(-type);
    m->promote = 0;
  } else {
    if (!is_coordinate(t[0]) || !is_coordinate(t[1])) return false;
    m->from = static_cast<int8_t>(square_of(t[0], t[1]));
    // The name is that of the piece after the move, so a promotion and a move by a promoted piece
    // look alike and both get 1.
    m->promote = type >= TO ? 1 : 0;
  }
  m->to = static_cast<int8_t>(square_of(t[2], t[3]));
  *type_after = type;
  return true;
}

bool decode_record_line(std::string_view line, std::vector<Move>* moves, std::string* error) {
  moves->clear();
  if (line.size() % TOKEN_CHARS != 0) {
    *error = "moves line of " + std::to_string(line.size()) + " characters is not a whole number of moves";
    return false;
  }
  for (size_t at = 0; at < line.size(); at += TOKEN_CHARS) {
    const std::string_view t = line.substr(at, TOKEN_CHARS);
    Move m;
    int type_after;
    if (!decode_record_token(t, &m, &type_after)) {
      *error = "malformed move " + std::to_string(at / TOKEN_CHARS + 1) + " '" + std::string(t) + "'";
      // Drops the moves decoded before the bad token, so a failed line leaves no partial game.
      moves->clear();
      return false;
    }
    moves->push_back(m);
  }
  return true;
}

int read_csa_records(BenchRecord* records, int limit, std::FILE* file) {
  int games = 0;
  std::string header;
  std::string line;
  std::string error;
  // The limit is tested first, so no further line is consumed once it is reached. A header with no
  // line after it is not counted.
  while (games < limit && read_line(file, &header) && read_line(file, &line)) {
    // The slot is taken before decoding, so a skipped game keeps its index.
    BenchRecord& record = records[games++];
    if (!decode_record_line(line, &record.moves, &error))
      std::fprintf(stderr, "records: game %d skipped: %s\n", games, error.c_str());
  }
  std::fclose(file);
  return games;
}

std::string record_token(const Move& m) {
  if (m.to < 0 || m.to > 80) return "";
  int from_file = 0;
  int from_rank = 0;
  int type;
  if (m.from >= 0 && m.from <= 80) {
    from_file = square_file(m.from);
    from_rank = square_rank(m.from);
    if (m.piece < -RY || m.piece > RY || m.piece == EMPTY) return "";
    // The sign of a piece code is its side; abs removes it, so -RY is written as "RY".
    type = std::abs(m.promote ? promote_piece[m.piece] : m.piece);
  } else if (m.from >= -HI && m.from <= -FU) {
    type = -m.from;
  } else {
    return "";
  }
  std::string token;
  token += static_cast<char>('0' + from_file);
  token += static_cast<char>('0' + from_rank);
  token += static_cast<char>('0' + square_file(m.to));
  token += static_cast<char>('0' + square_rank(m.to));
  token += CSA_NAMES[type];
  return token;
}
