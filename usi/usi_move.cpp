#include "usi/usi_move.h"

namespace {
// Square of a file digit '1'..'9' and rank letter 'a'..'i', or -1 when either is bad.
int square_of(char file, char rank) {
  if (file < '1' || file > '9' || rank < 'a' || rank > 'i') return -1;
  return (rank - 'a') * 9 + ('9' - file);
}

// Drop type 1..7 (FU..HI) of a USI piece letter in either case, or 0.
int drop_type(char letter) {
  constexpr char LETTERS[] = "PLNSGBR";
  for (int i = 0; i < 7; ++i)
    if (letter == LETTERS[i] || letter == LETTERS[i] - 'A' + 'a') return i + 1;
  return 0;
}
}  // namespace

bool decode_usi_move(std::string_view word, int /*side*/, const Position& p, Move* out) {
  if (word.size() < 4) return false;
  Move m;
  if (word[1] == '*') {
    const int type = drop_type(word[0]);
    const int to = square_of(word[2], word[3]);
    if (word.size() != 4 || type == 0 || to < 0) return false;
    m.from = static_cast<int8_t>(-type);
    m.to = static_cast<int8_t>(to);
  } else {
    const int from = square_of(word[0], word[1]);
    const int to = square_of(word[2], word[3]);
    const bool promote = word.size() == 5 && word[4] == '+';
    if (from < 0 || to < 0 || word.size() != (promote ? 5u : 4u)) return false;
    m.from = static_cast<int8_t>(from);
    m.to = static_cast<int8_t>(to);
    m.piece = p.board[from];
    m.promote = promote ? 1 : 0;
  }
  *out = m;
  return true;
}
