#include "game/init_game.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "eval/inaniwa.h"
#include "eval/incremental.h"
#include "files/end_process.h"
#include "files/game_log.h"
#include "game/think.h"
#include "movegen/geometry.h"
#include "position/game_state.h"
#include "position/keys.h"
#include "position/position.h"
#include "position/start_position.h"
#include "search/clock.h"
#include "search/ordering.h"
#include "search/search_thread.h"
#include "search/tt.h"

void init_game() {
  // 1. Geometry.
  init_geometry();

  // 2. Keys, then an empty transposition table.
  if (!load_hash_keys("./hashv.bin")) {
    std::fprintf(stderr, "muravo: cannot start without the key file ./hashv.bin\n");
    end_process(1);
  }
  tt_clear();

  // 3-4. Evaluation cache and counter moves.
  clear_eval_cache(main_search_thread.eval_cache);
  clear_counter_moves();

  // 5. Start position.
  set_start_position(root_position);
  game_history.clear();
  game_ply = 0;
  inaniwa_mode = 0;

  // 6. The engine's clock, and no score yet to resign on.
  time_used_ms = 0;
  resign_streak = 0;

  // 7. A new per-game log.
  create_game_log(tick_count());

  // 8. The book's random choices.
  std::srand(static_cast<unsigned>(std::time(nullptr)));
}
