// The console input thread and its line queue.
//
// One thread reads standard input line by line and queues every line, with the
// tick count at which it was read, for the main thread. It stops reading after
// a line that begins with "quit"; at end of input it queues "quit" itself, so
// the main thread ends the process in both cases, after answering what came
// before.
#pragma once
#include <cstdint>
#include <string>

// Starts the input thread; false when it cannot be created.
bool start_input_thread();

// One line of input, without its line end.
struct InputLine {
  std::string text;
  uint32_t tick;  // tick count when it was read
};

// Blocks until a line is queued, removes the oldest and returns it.
InputLine read_line();
