/*
 * Holds the loaded text book in a table split by side and hashed by position key, and picks the
 * move to play from it. Loading empties the table before filling it from the parsed file, and
 * probing rechecks legality because a key may stand for several positions. The table is shared
 * without a lock, so loading must not overlap probing.
 */
#include "game/text_book.h"

#include <cstdio>
#include <string>
#include <unordered_map>
#include <vector>

#include "files/whole_file.h"
#include "game/book.h"
#include "position/make_move.h"
#include "records/game_record.h"

namespace {
// Candidates by side and position key, each list in the file's order.
std::unordered_map<uint64_t, std::vector<TextBookMove>> book_moves[2];

// True when `a` is to be played rather than `b`.
bool preferred(const TextBookMove& a, const TextBookMove& b) {
  if (a.count != b.count) return a.count > b.count;
  return a.value > b.value;
}
}  // namespace

void clear_text_book() {
  for (auto& side : book_moves) side.clear();
}

bool text_book_loaded() { return !book_moves[0].empty() || !book_moves[1].empty(); }

bool load_text_book_file(const char* path) {
  clear_text_book();
  std::string text, error;
  if (!read_whole_file(path, &text, &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return false;
  }
  std::vector<std::string> notes;
  for (TextBookPosition& p : read_text_book(text, &notes)) {
    if (p.moves.empty()) continue;
    // The reader has already merged repeated positions, so a list grows here only when different
    // positions share a key.
    std::vector<TextBookMove>& moves = book_moves[p.side][position_key(p.position)];
    moves.insert(moves.end(), p.moves.begin(), p.moves.end());
  }
  for (const std::string& n : notes) std::fprintf(stderr, "%s: %s\n", path, n.c_str());
  return text_book_loaded();
}

bool probe_text_book(int side, const Position& p, Move* move, Move* ponder) {
  const auto found = book_moves[side].find(position_key(p));
  if (found == book_moves[side].end()) return false;
  // A tie keeps the earlier candidate: counts 3, 9, 9 with values 0, 0, 50 choose the third, but
  // with equal values the second.
  const TextBookMove* best = nullptr;
  // A key shared by another position can name moves that are not legal here.
  for (const TextBookMove& m : found->second)
    if ((best == nullptr || preferred(m, *best)) && is_legal_record_move(side, p, m.move))
      best = &m;
  if (best == nullptr) return false;
  *move = best->move;
  *ponder = best->ponder;
  if (ponder->from != MOVE_NONE) {
    // The ponder move was checked in the book's position, which may differ from `p`, so it is
    // tested again on a copy.
    Position after = p;
    make_move(side, after, *move);
    if (!is_legal_record_move(1 - side, after, *ponder)) *ponder = Move{};
  }
  return true;
}

bool load_book_or_text_book(const char* path) {
  char head[64] = {};
  size_t got = 0;
  if (std::FILE* f = std::fopen(path, "rb")) {
    got = std::fread(head, 1, sizeof head, f);
    std::fclose(f);
  }
  // An unopened file leaves `got` at 0 and so goes to load_book_file.
  if (is_text_book(std::string_view(head, got))) {
    const std::vector<BookEntry> none[2];
    replace_book(none);
    return load_text_book_file(path);
  }
  clear_text_book();
  return load_book_file(path);
}
