/*
 * Turns Move records into USI or CSA text and USI words back into Move records. A drop is held as
 * a negative `from`, minus the piece type, and both writers and the reader branch on that form.
 * The writers return pointers into static storage, one shared buffer for USI and a ring for CSA,
 * so a caller who needs a text for longer must copy it. The reader builds its result in a local
 * Move and hands it over only after the whole word has passed.
 */
#include "position/move_text.h"

#include <cstdio>

#include "position/piece.h"

char move_text[256];

namespace {
// CSA names by piece type 0..14 ("??" marks a code no real move carries).
constexpr const char* CSA_NAME[15] = {"??", "FU", "KY", "KE", "GI", "KI", "KA", "HI",
                                      "OU", "TO", "NY", "NK", "NG", "UM", "RY"};
// USI piece letters by type 1..8.
constexpr char USI_LETTER[9] = {'?', 'P', 'L', 'N', 'S', 'G', 'B', 'R', 'K'};

char csa_ring[16][16];
int32_t csa_ring_next = 0;

char file_digit(int sq) { return static_cast<char>('0' + square_file(sq)); }
char rank_letter(int sq) { return static_cast<char>('a' + square_rank(sq) - 1); }
}  // namespace

const char* move_to_usi(const Move& m) {
  char text[16];
  if (m.from < 0) {
    const int type = -m.from;
    const char letter = type <= 8 ? USI_LETTER[type] : '?';
    std::snprintf(text, sizeof text, "%c*%c%c", letter, file_digit(m.to), rank_letter(m.to));
  } else {
    std::snprintf(text, sizeof text, m.promote ? "%c%c%c%c+" : "%c%c%c%c", file_digit(m.from),
                  rank_letter(m.from), file_digit(m.to), rank_letter(m.to));
  }
  std::snprintf(move_text, sizeof move_text, "%s", text);
  return move_text;
}

const char* move_to_csa(const Move& m) {
  // The index runs 0..15 and wraps, so a buffer is written again by the sixteenth call after the
  // one that filled it.
  char* text = csa_ring[csa_ring_next % 16];
  ++csa_ring_next;
  if (csa_ring_next == 16) csa_ring_next = 0;  // keeps the counter from overflowing
  // Tested before the drop and board cases, so that the no-move value is not read as a piece type
  // or a square.
  if (m.from == MOVE_NONE) {
    std::snprintf(text, 16, "NA");
  } else if (m.from < 0) {
    const int type = -m.from;
    std::snprintf(text, 16, "00%d%d%s", square_file(m.to), square_rank(m.to),
                  CSA_NAME[type <= 14 ? type : 0]);
  } else {
    // WHITE's codes are negative, so piece -6 prints as KA. The name is that of the piece before
    // promotion, and '!' marks the promotion.
    const int type = m.piece < 0 ? -m.piece : m.piece;
    std::snprintf(text, 16, m.promote ? "%d%d%d%d%s!" : "%d%d%d%d%s", square_file(m.from),
                  square_rank(m.from), square_file(m.to), square_rank(m.to),
                  CSA_NAME[type <= 14 ? type : 0]);
  }
  return text;
}

namespace {
// Square of a file digit '1'..'9' and rank letter 'a'..'i', or -1 when either is bad.
int square_of(char file, char rank) {
  if (file < '1' || file > '9' || rank < 'a' || rank > 'i') return -1;
  // "7g" gives 6 * 9 + 2 = 56.
  return (rank - 'a') * 9 + ('9' - file);
}

// Drop type 1..7 (FU..HI) of a USI piece letter in either case, or 0.
int drop_type(char letter) {
  // K is left out, so "K*5e" yields type 0 and is refused as a drop.
  constexpr char LETTERS[] = "PLNSGBR";
  for (int i = 0; i < 7; ++i)
    if (letter == LETTERS[i] || letter == LETTERS[i] - 'A' + 'a') return i + 1;
  return 0;
}
}  // namespace

bool decode_usi_move(std::string_view word, int /*side*/, const Position& p, Move* out) {
  // Also keeps the reads of word[0] to word[3] below in range.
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
    // The fifth character counts only when it is '+'; "7g7f=" leaves promote false and then fails
    // the length test for 4.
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
