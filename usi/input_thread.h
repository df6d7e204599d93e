// The console input thread and its line queue.
//
// One thread reads standard input line by line and queues every line for the
// main thread, except "quit" (any line beginning with it): then it waits until
// the main thread has answered every earlier line, or is searching with no line
// left, and ends the process with status 0. End of standard input is handled as
// "quit".
#pragma once
#include <string>

// Starts the input thread; false when it cannot be created.
bool start_input_thread();

// Blocks until a line is queued, removes the oldest and returns it (no line end).
// Calling it again tells "quit" that the previous line has been answered.
std::string read_line();

// Tells "quit" that the line in hand starts a search, which it need not wait for.
void searching();
