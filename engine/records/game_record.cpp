#include "records/game_record.h"

#include <cstdlib>

#include "movegen/legal.h"
#include "position/make_move.h"
#include "position/start_position.h"

namespace {
// `m` with the piece and promote flag a generator would give it: a piece that is
// already promoted (or the king) never promotes again, a drop never promotes.
Move as_generated(const Position& p, const Move& m) {
  Move g = m;
  if (g.from >= 0 && g.from <= 80) {
    g.piece = p.board[g.from];
    if (std::abs(g.piece) >= OU) g.promote = 0;
  } else {
    g.promote = 0;
  }
  return g;
}

}  // namespace

void start_replay(GameReplay* r) {
  set_start_position(r->position);
  r->side = BLACK;
  r->game = GameRecord{};
}

bool is_legal_record_move(int side, const Position& p, const Move& m) {
  if (m.to < 0 || m.to > 80 || m.from > 80 || m.from < -HI) return false;
  return is_legal_by_rules(side, p, as_generated(p, m));
}

bool replay_move(GameReplay* r, const Move& m) {
  if (!is_legal_record_move(r->side, r->position, m)) return false;
  const Move g = as_generated(r->position, m);
  make_move(r->side, r->position, g);
  r->game.moves.push_back(g);
  r->side = 1 - r->side;
  return true;
}

bool side_to_move_is_mated(const GameReplay& r) {
  Move list[MAX_MOVES];
  return generate_legal_moves(r.side, r.position, list) == 0;
}
