// Pondering: after each searched move the engine searches the opponent's reply on
// a thread of its own, filling the shared search tables, until the next
// "position", "gameover" or "usinewgame" stops it.
#pragma once

// Copies the root position and starts the pondering thread searching it for
// `side` (depth 20 plies, time limit 1000 s). Does nothing more when a pondering
// thread exists already. Called by the think step after a searched move.
void start_pondering(int side);

// Ends a pondering thread: asks the search to stop, waits for it, then seeds the
// transposition table with the pondering line. Returns at once when there is no
// thread. Afterwards the main thread owns the root position and search tables.
void stop_pondering();
