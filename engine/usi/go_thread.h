// The thread that answers "go": it runs the think step and prints "bestmove"
// while the command loop goes on reading lines ("isready", "stop", "ponderhit").
// The main thread touches the game state only after cancel_search or
// wait_search has returned.
#pragma once
#include <string>

#include "game/go_request.h"

// Starts answering `go`: the standard USI mode's think step in that mode,
// else the tournament modes' (which asks for pondering once it has answered).
// No search may be running.
void start_search(const GoRequest& go);

// Starts answering a "go mate" line with the mate solver on the root position.
// No search may be running.
void start_mate_search(const std::string& line);

// "stop": the search ends now and its answer is printed.
void stop_search();

// The game moved on ("gameover", a new game, a new position): the search ends
// without an answer, unless that was printed already or "stop" asked for it.
// Returns once it has ended.
void cancel_search();

// Waits until the running search (if any) has printed its answer and ended.
void wait_search();
