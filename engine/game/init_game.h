// The initialisation run at start-up and on every "usinewgame".
#pragma once

// Builds the geometry tables, reads ./hashv.bin, empties the transposition
// table, the evaluation cache and the counter moves, sets the root position to
// the start position (game_ply 0, inaniwa_mode 0), resets the engine's clock,
// starts a new per-game log and seeds rand() with the time. A missing or short
// key file is fatal: a message on stderr and exit status 1.
void init_game();
