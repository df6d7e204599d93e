// The node-count benchmark ("muravo CUI").
#pragma once

// Replays the games of ./records2.csa and searches about one position in 50 (chosen by
// BenchRandom seeded with 0) to 5 plies, stopping after 100 searches; prints a dot per
// search and then "node=N" with the nodes of all searches. Pre: init_game and the
// evaluation loaded. A game stops at its first move that is not legal (message on stderr).
void benchmark();
