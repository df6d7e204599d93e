#include "game/book_builder.h"

#include <algorithm>
#include <cstddef>
#include <map>
#include <tuple>

#include "position/make_move.h"
#include "position/start_position.h"

namespace {
struct MoveKey {
  int side;
  uint64_t key;
  int from, to, promote;
  bool operator<(const MoveKey& o) const {
    return std::tie(side, key, from, to, promote) < std::tie(o.side, o.key, o.from, o.to, o.promote);
  }
};

struct Plays {
  int total = 0;
  long score = 0;  // 2 per play by the winner, 1 per play without a winner
};

constexpr int TOP_WEIGHT = 1000;  // the favourite's weight: the probe's random range
}  // namespace

void build_book_entries(const std::vector<GameRecord>& games, const BookBuildOptions& options,
                        std::vector<BookEntry> entries[2]) {
  // 1. Count every move played in the book's plies, by position and side.
  std::map<MoveKey, Plays> plays;
  for (const GameRecord& game : games) {
    Position p;
    set_start_position(p);
    const int plies = std::min<int>(static_cast<int>(game.moves.size()), options.ply_limit + 1);
    for (int ply = 0; ply < plies; ++ply) {
      const int side = ply % 2;
      const Move& m = game.moves[ply];
      Plays& n = plays[{side, position_key(p), m.from, m.to, m.promote}];
      ++n.total;
      if (game.winner == side) n.score += 2;
      else if (game.winner == NO_WINNER) n.score += 1;
      make_move(side, p, m);
    }
  }
  // 2. Entries for the moves played often enough and not only by losers, weighed
  //    against the best move of their position (map order groups a position's moves).
  for (int side = 0; side < 2; ++side) entries[side].clear();
  for (auto group = plays.begin(); group != plays.end();) {
    auto end = group;
    long best = 0;
    for (; end != plays.end() && end->first.side == group->first.side && end->first.key == group->first.key; ++end)
      if (end->second.total >= options.min_count) best = std::max(best, end->second.score);
    std::vector<BookEntry>& out = entries[group->first.side];
    const auto first = static_cast<std::ptrdiff_t>(out.size());
    for (; group != end; ++group) {
      const MoveKey& k = group->first;
      const Plays& n = group->second;
      if (n.total < options.min_count || n.score == 0) continue;
      BookEntry e;
      e.key = k.key;
      e.move.from = static_cast<int8_t>(k.from);
      e.move.to = static_cast<int8_t>(k.to);
      e.move.promote = static_cast<uint8_t>(k.promote);
      e.weight = static_cast<int16_t>(std::max<long>(1, TOP_WEIGHT * n.score / best));
      out.push_back(e);
    }
    // 3. Heavier entries of a position first.
    std::stable_sort(out.begin() + first, out.end(),
                     [](const BookEntry& a, const BookEntry& b) { return a.weight > b.weight; });
  }
}
