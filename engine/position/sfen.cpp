/*
 * Reads a position from SFEN text and writes one back. Reading splits the text into words, fills a
 * zeroed local Position from the board and hands fields, derives king squares, keys and material,
 * and lets position_is_ok judge the result. The caller's position is assigned only after that, so
 * a fault at any stage leaves it untouched. Writing walks the board in the same square order and
 * needs no derived fields.
 */
#include "position/sfen.h"

#include <charconv>
#include <cstring>
#include <initializer_list>
#include <utility>
#include <vector>

#include "position/keys.h"
#include "position/material.h"
#include "position/position_ok.h"

namespace {
// USI letters of the unpromoted types 1..8.
constexpr char LETTERS[] = "?PLNSGBRK";
// Hand types in the order SFEN writes them.
constexpr int HAND_ORDER[7] = {HI, KA, KI, GI, KE, KY, FU};

// Piece type 1..8 of an upper-case letter, or 0.
int type_of_letter(char upper) {
  for (int type = FU; type <= OU; ++type)
    if (LETTERS[type] == upper) return type;
  return 0;
}

char to_upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
bool is_lower(char c) { return c >= 'a' && c <= 'z'; }

// The words are views into `text` and are valid only as long as it is. Runs of spaces, also at
// either end, produce no empty words.
std::vector<std::string_view> split_words(std::string_view text) {
  std::vector<std::string_view> words;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && text[i] == ' ') ++i;
    const size_t start = i;
    while (i < text.size() && text[i] != ' ') ++i;
    if (i > start) words.push_back(text.substr(start, i - start));
  }
  return words;
}

// Returns false so that callers can report and leave in one statement; a null `error` drops the
// message.
bool fail(std::string* error, std::string message) {
  if (error != nullptr) *error = std::move(message);
  return false;
}

// Fills `board` from the board field; returns an empty text or the fault.
std::string read_board(std::string_view field, int8_t* board) {
  int rank = 0;
  int file_count = 0;  // squares filled in the current rank
  for (size_t i = 0; i < field.size(); ++i) {
    const char c = field[i];
    if (c == '/') {
      if (file_count != 9) return "rank " + std::to_string(rank + 1) + " does not have 9 squares";
      // A slash after the ninth rank is refused here, which also keeps `rank` at 0..8 for the
      // board index below.
      if (++rank >= 9) return "more than 9 ranks";
      file_count = 0;
    } else if (c >= '1' && c <= '9') {
      // Skipped squares are not written: they stay EMPTY because the caller zeroed the board.
      // Adjacent digits add up, so "45" fills a rank like "9".
      file_count += c - '0';
      if (file_count > 9) return "rank " + std::to_string(rank + 1) + " has more than 9 squares";
    } else {
      const bool promoted = c == '+';
      if (promoted && i + 1 == field.size()) return "'+' without a piece";
      // Steps over the '+', so the loop's own increment then passes the piece letter.
      const char letter = promoted ? field[++i] : c;
      int type = type_of_letter(to_upper(letter));
      if (type == 0) return std::string("bad piece letter '") + letter + "'";
      if (promoted) {
        // promote_piece maps these two to themselves, so without this test "+K" would pass as a
        // plain king.
        if (type == KI || type == OU) return std::string("piece '") + letter + "' cannot promote";
        type = promote_piece[type];
      }
      // Must come before the write, or a tenth piece would land in the next rank or past the
      // board.
      if (file_count >= 9) return "rank " + std::to_string(rank + 1) + " has more than 9 squares";
      board[rank * 9 + file_count] = static_cast<int8_t>(is_lower(letter) ? -type : type);
      ++file_count;
    }
  }
  // `rank` counts slashes, so 8 means nine ranks; the last one has no slash after it to check its
  // length.
  if (rank != 8 || file_count != 9) return "the board needs 9 ranks of 9 squares";
  return {};
}

// Fills `hands` from the hands field; returns an empty text or the fault.
std::string read_hands(std::string_view field, int8_t* hands) {
  if (field == "-") return {};
  size_t i = 0;
  while (i < field.size()) {
    // A letter without a number stands for one piece.
    int count = 1;
    if (field[i] >= '0' && field[i] <= '9') {
      // from_chars reports a number too large for int through `ec`; a plain 0 is caught by the
      // lower bound.
      const auto [end, ec] = std::from_chars(field.data() + i, field.data() + field.size(), count);
      if (ec != std::errc() || count < 1 || count > 18) return "hand count out of range";
      i = static_cast<size_t>(end - field.data());
      if (i == field.size()) return "hand count without a piece";
    }
    const char letter = field[i++];
    const int type = type_of_letter(to_upper(letter));
    if (type == 0 || type == OU) return std::string("bad hand piece '") + letter + "'";
    // BLACK's types 1..7 go to cells 0..6 and WHITE's to 7..13: 'R' gives 6, 'p' gives 7.
    int8_t& cell = hands[(is_lower(letter) ? 7 : 0) + type - 1];
    // A letter may appear more than once and its counts add up: "10P9P" reaches 19 and is refused.
    // The limit also keeps the sum within int8_t.
    if (cell + count > 18) return "hand count out of range";
    cell = static_cast<int8_t>(cell + count);
  }
  return {};
}
}  // namespace

bool parse_sfen(std::string_view sfen, Position& p, int* side_to_move, std::string* error) {
  // 1. Fields: board, side, hands and an optional move number.
  const std::vector<std::string_view> fields = split_words(sfen);
  if (fields.size() < 3 || fields.size() > 4)
    return fail(error, "sfen needs board, side, hands and an optional move number");
  Position q;
  // Sets all cells to EMPTY and all hand counts to 0; the field readers rely on both.
  std::memset(&q, 0, sizeof q);
  // 2. Board and hands.
  std::string fault = read_board(fields[0], q.board);
  // The hands are read only if the board was good, so the message names the first fault.
  if (fault.empty()) fault = read_hands(fields[2], q.hands);
  if (!fault.empty()) return fail(error, fault);
  // 3. Side to move and move number.
  if (fields[1] != "b" && fields[1] != "w") return fail(error, "side to move must be b or w");
  if (fields.size() == 4) {
    int number = 0;
    const std::string_view text = fields[3];
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), number);
    // The end test refuses trailing characters such as "1a". The number is checked but not stored.
    if (ec != std::errc() || end != text.data() + text.size() || number < 1)
      return fail(error, "bad move number");
  }
  // 4. Derived fields, then every invariant.
  find_king_squares(q);
  // Keys and material must be filled in before position_is_ok, which compares them with a
  // recomputation. A missing king has left -1 and is reported as "piece counts".
  compute_keys(q);
  q.material = compute_material(q);
  if (const char* broken = position_is_ok(q))
    return fail(error, std::string("bad position: ") + broken);
  p = q;
  if (side_to_move != nullptr) *side_to_move = fields[1] == "b" ? BLACK : WHITE;
  return true;
}

std::string to_sfen(const Position& p, int side_to_move) {
  std::string text;
  for (int rank = 0; rank < 9; ++rank) {
    if (rank > 0) text += '/';
    // Length of the current run of empty squares, written out before the next piece or at the end
    // of the rank. It is at most 9, so one digit is enough.
    int empty = 0;
    for (int i = 0; i < 9; ++i) {
      const int code = p.board[rank * 9 + i];
      if (code == EMPTY) {
        ++empty;
        continue;
      }
      if (empty > 0) text += static_cast<char>('0' + empty);
      empty = 0;
      int type = code > 0 ? code : -code;
      if (type > OU) {
        text += '+';
        // Back to the base type, whose letter follows the '+': TO (9) has slot 0, giving type 1
        // and "+P".
        type = hand_slot[type] + 1;
      }
      text += code > 0 ? LETTERS[type] : static_cast<char>(LETTERS[type] - 'A' + 'a');
    }
    if (empty > 0) text += static_cast<char>('0' + empty);
  }
  text += side_to_move == BLACK ? " b " : " w ";
  const size_t hands_start = text.size();
  for (int side : {BLACK, WHITE}) {
    for (int type : HAND_ORDER) {
      // WHITE's HI is at 1 * 7 + 7 - 1 = 13.
      const int count = p.hands[side * 7 + type - 1];
      if (count == 0) continue;
      if (count > 1) text += std::to_string(count);
      text += side == BLACK ? LETTERS[type] : static_cast<char>(LETTERS[type] - 'A' + 'a');
    }
  }
  // An unchanged length means that both hands were empty, which SFEN writes as '-'.
  if (text.size() == hands_start) text += '-';
  text += " 1";
  return text;
}
