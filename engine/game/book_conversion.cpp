#include "game/book_conversion.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <set>
#include <utility>

#include "position/make_move.h"
#include "position/start_position.h"

namespace {
constexpr int64_t TOP_WEIGHT = 1000;  // the favourite's weight, as make-book gives it

struct Node {
  Position position;
  int side;
  int ply;  // game ply: moves played to reach the position
};
}  // namespace

std::vector<TextBookPosition> text_book_of_loaded_book(const std::vector<GameRecord>& games,
                                                       BookWalkCounts* counts) {
  *counts = BookWalkCounts{};
  std::vector<TextBookPosition> out;
  std::set<std::pair<int, uint64_t>> seen;
  // The positions the book's moves lead to from `from`, breadth first, each written
  // with the ply it is first reached at.
  auto walk = [&](const Node& from) {
    std::deque<Node> queue{from};
    while (!queue.empty()) {
      const Node n = queue.front();
      queue.pop_front();
      const uint64_t key = position_key(n.position);
      if (!seen.insert({n.side, key}).second) continue;
      const std::vector<BookEntry> entries = book_entries_for(n.side, key);
      TextBookPosition p;
      p.position = n.position;
      p.side = n.side;
      p.ply = n.ply + 1;
      for (const BookEntry& e : entries) {
        if (e.move.from == MOVE_NONE) {
          ++counts->resign;
          continue;
        }
        GameReplay r;
        r.position = n.position;
        r.side = n.side;
        if (!replay_move(&r, e.move)) continue;  // another position with the same key
        TextBookMove m;
        m.move = r.game.moves.back();
        m.count = e.weight;
        p.moves.push_back(m);
        if (n.ply + 1 <= BOOK_PLY_LIMIT) queue.push_back({r.position, r.side, n.ply + 1});
      }
      counts->written += static_cast<long>(p.moves.size());
      if (!p.moves.empty()) out.push_back(std::move(p));
    }
  };
  // From the start position, then from every position along the games.
  Node n;
  set_start_position(n.position);
  n.side = BLACK;
  n.ply = 0;
  walk(n);
  for (const GameRecord& g : games) {
    Node at = n;
    for (size_t i = 0; i < g.moves.size() && at.ply < BOOK_PLY_LIMIT; ++i) {
      make_move(at.side, at.position, g.moves[i]);
      at.side = 1 - at.side;
      ++at.ply;
      walk(at);
    }
  }
  counts->unreached = book_entry_count() - counts->written - counts->resign;
  return out;
}

void book_entries_of_text_book(const std::vector<TextBookPosition>& positions,
                               std::vector<BookEntry> entries[2]) {
  for (int side = 0; side < 2; ++side) entries[side].clear();
  for (const TextBookPosition& p : positions) {
    int64_t best = 0;
    for (const TextBookMove& m : p.moves) best = std::max(best, m.count);
    std::vector<BookEntry>& out = entries[p.side];
    const auto first = static_cast<std::ptrdiff_t>(out.size());
    for (const TextBookMove& m : p.moves) {
      BookEntry e;
      e.key = position_key(p.position);
      e.move.from = m.move.from;
      e.move.to = m.move.to;
      e.move.promote = m.move.promote;
      // Counts too large to multiply are scaled down first; a count of 0 (maybe every
      // count of the position) weighs 0.
      if (m.count > 0) {
        const int64_t share = m.count <= INT64_MAX / TOP_WEIGHT ? TOP_WEIGHT * m.count / best
                                                                : m.count / (best / TOP_WEIGHT);
        e.weight = static_cast<int16_t>(std::clamp<int64_t>(share, 1, TOP_WEIGHT));
      }
      out.push_back(e);
    }
    std::stable_sort(out.begin() + first, out.end(),
                     [](const BookEntry& a, const BookEntry& b) { return a.weight > b.weight; });
  }
}
