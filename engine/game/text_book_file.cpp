/*
 * Converts between the text of an opening book and a list of positions with their candidate moves.
 * Reading goes line by line: a position line selects the current entry, and the move lines after
 * it are checked against that entry and added to it. A refused line leaves a note and reading goes
 * on. Writing sorts the positions by their SFEN without the ply, the same text that the reader
 * uses to recognise a repeated position.
 */
#include "game/text_book_file.h"

#include <algorithm>
#include <charconv>
#include <map>

#include "position/make_move.h"
#include "position/move_text.h"
#include "position/sfen.h"
#include "records/game_record.h"
#include "records/text_lines.h"

namespace {
constexpr std::string_view BYTE_ORDER_MARK = "\xEF\xBB\xBF";

// The whole of `word` as a number in *out.
template <class T>
bool parse_number(std::string_view word, T* out) {
  // from_chars stops at the first character that does not fit, so the end is compared too: "12x"
  // parses as 12 but is refused. A number too large for T comes back as an error in `ec`.
  const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), *out);
  return ec == std::errc() && end == word.data() + word.size();
}

std::string quoted(std::string_view word) {
  std::string q(1, '\'');
  q.append(word);
  q.push_back('\'');
  return q;
}

// `word` as a move of `side` in `p` by the rules, with its piece set.
bool legal_move(std::string_view word, int side, const Position& p, Move* m) {
  // Decoding comes first because it fills `*m`, which the rules check then reads.
  return decode_usi_move(word, side, p, m) && is_legal_record_move(side, p, *m);
}

// SFEN of the board, side and hands, without the move number.
std::string position_text(const Position& p, int side) {
  std::string sfen = to_sfen(p, side);
  // The move number follows the last space, so "... b - 1" becomes "... b -" and the same position
  // at another ply gives the same text.
  return sfen.substr(0, sfen.rfind(' '));
}

class TextBookReader {
 public:
  explicit TextBookReader(std::vector<std::string>* notes) : notes_(notes) {}

  std::vector<TextBookPosition> read(std::string_view text) {
    if (text.starts_with(BYTE_ORDER_MARK)) text.remove_prefix(BYTE_ORDER_MARK.size());
    for_each_line(text, [this](int line_number, std::string_view line) {
      line_number_ = line_number;
      if (line_number == 1 &&
          !line.starts_with(TEXT_BOOK_HEADER.substr(0, TEXT_BOOK_HEADER.find(' '))))
        note("the header '" + std::string(TEXT_BOOK_HEADER) + "' is missing");
      const std::vector<std::string_view> words = words_of(line);
      if (words.empty() || words[0].starts_with("#") || words[0].starts_with("//")) return;
      if (words[0] == "sfen")
        position_line(words);
      else
        move_line(words);
    });
    // The positions are moved out while the index keeps its entries, so one reader serves one
    // text.
    return std::move(positions_);
  }

 private:
  void note(const std::string& text) {
    notes_->push_back("line " + std::to_string(line_number_) + ": " + text);
  }

  void position_line(const std::vector<std::string_view>& words) {
    // The line counts as refused until it has passed every check. Each early return then leaves no
    // current position, so the moves below it cannot land in the previous one.
    current_ = -1;
    refused_ = true;
    if (words.size() != 4 && words.size() != 5) {
      note("a position line holds 'sfen BOARD SIDE HANDS PLY'; its moves are skipped");
      return;
    }
    TextBookPosition entry;
    // Without a fifth word the ply keeps its default of 1.
    if (words.size() == 5 && (!parse_number(words[4], &entry.ply) || entry.ply < 1)) {
      note("the ply " + quoted(words[4]) + " is not a number from 1 on; its moves are skipped");
      return;
    }
    const std::string sfen =
        std::string(words[1]) + " " + std::string(words[2]) + " " + std::string(words[3]);
    std::string error;
    if (!parse_sfen(sfen, entry.position, &entry.side, &error)) {
      note("bad position: " + error + "; its moves are skipped");
      return;
    }
    refused_ = false;
    // The same position again (whatever its ply) adds to the first one.
    const auto [found, added] = index_.try_emplace(position_text(entry.position, entry.side),
                                                   static_cast<int>(positions_.size()));
    // The size taken before the push is the index of the new entry. A start position given with
    // ply 1 and later with ply 9 stays one entry with ply 1, and later moves join it.
    if (added) positions_.push_back(entry);
    current_ = found->second;
    current_line_ = line_number_;
  }

  void move_line(const std::vector<std::string_view>& words) {
    if (current_ < 0) {
      if (!refused_) note("a move line without a position before it; skipped");
      return;
    }
    // This reference stays valid because positions_ grows only in position_line.
    TextBookPosition& entry = positions_[current_];
    TextBookMove m;
    if (!legal_move(words[0], entry.side, entry.position, &m.move)) {
      note(quoted(words[0]) + " is not a legal move in the position of line " +
           std::to_string(current_line_) + "; skipped");
      return;
    }
    // Each size test guards its word, so a short line such as "2g2f" keeps 0 for the missing
    // fields.
    if ((words.size() > 2 && !parse_number(words[2], &m.value)) ||
        (words.size() > 3 && !parse_number(words[3], &m.depth)) ||
        (words.size() > 4 && (!parse_number(words[4], &m.count) || m.count < 0))) {
      note("VALUE, DEPTH and COUNT must be whole numbers (COUNT not negative); move skipped");
      return;
    }
    // Only accepted moves are compared, so a line refused for a bad number does not block a later
    // correct line for the same move.
    for (const TextBookMove& known : entry.moves)
      if (same_move(known.move, m.move)) {
        note(quoted(words[0]) + " again for the position of line " + std::to_string(current_line_) +
             "; the first one is kept");
        return;
      }
    if (words.size() > 1 && words[1] != "none") {
      // The ponder move belongs to the other side, so it is judged after the move is made on a
      // copy; the entry's position must stay as it is for the next lines.
      Position after = entry.position;
      make_move(entry.side, after, m.move);
      if (!legal_move(words[1], 1 - entry.side, after, &m.ponder)) {
        note("ponder move " + quoted(words[1]) + " is not legal after " + std::string(words[0]) +
             "; none kept");
        m.ponder = Move{};
      }
    }
    entry.moves.push_back(m);
  }

  std::vector<std::string>* notes_;
  std::vector<TextBookPosition> positions_;
  std::map<std::string, int> index_;  // SFEN as written, without ply -> index in positions_
  int current_ = -1;                  // position the move lines belong to, -1 for none
  int current_line_ = 0;              // the line of the last position line read
  bool refused_ = false;              // that line was refused (and named): its moves go silently
  int line_number_ = 0;
};
}  // namespace

bool is_text_book(std::string_view text) {
  if (text.starts_with(BYTE_ORDER_MARK)) text.remove_prefix(BYTE_ORDER_MARK.size());
  return text.starts_with(TEXT_BOOK_HEADER.substr(0, TEXT_BOOK_HEADER.find(' ')));
}

std::vector<TextBookPosition> read_text_book(std::string_view text,
                                             std::vector<std::string>* notes) {
  return TextBookReader(notes).read(text);
}

std::string write_text_book(const std::vector<TextBookPosition>& positions) {
  // The pointers refer into `positions`, which spares copying each entry while sorting.
  std::vector<std::pair<std::string, const TextBookPosition*>> sorted;
  for (const TextBookPosition& p : positions)
    sorted.emplace_back(position_text(p.position, p.side), &p);
  // A stable sort keeps entries with equal SFEN in the order given.
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::string out = std::string(TEXT_BOOK_HEADER) + "\n";
  for (const auto& [sfen, p] : sorted) {
    out += "sfen " + sfen + " " + std::to_string(p->ply) + "\n";
    for (const TextBookMove& m : p->moves) {
      out += move_to_usi(m.move);
      out += " ";
      out += m.ponder.from == MOVE_NONE ? "none" : move_to_usi(m.ponder);
      // The list needs one element type, so the 32-bit fields are widened to match the count.
      for (const int64_t number : {int64_t{m.value}, int64_t{m.depth}, m.count}) {
        out += ' ';
        out += std::to_string(number);
      }
      out += '\n';
    }
  }
  return out;
}
