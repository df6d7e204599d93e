#include "usi/input_thread.h"

#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>

#include "search/clock.h"

namespace {
std::mutex input_lock;
std::condition_variable line_queued;
std::deque<InputLine> input_queue;

void queue_line(const std::string& line) {
  {
    std::lock_guard<std::mutex> lock(input_lock);
    input_queue.push_back({line, tick_count()});
  }
  line_queued.notify_one();
}

// Reads one whole line of standard input into `line`, without its line feed (and
// without a carriage return before it). False at end of input with nothing read.
bool read_console_line(std::string& line) {
  line.clear();
  int c;
  while ((c = std::getchar()) != EOF && c != '\n') line.push_back(static_cast<char>(c));
  if (c == EOF && line.empty()) return false;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

void input_thread() {
  std::string line;
  while (read_console_line(line)) {
    queue_line(line);
    if (line.starts_with("quit")) return;
  }
  // The front end closed the pipe without "quit": leave as "quit" does.
  queue_line("quit");
}
}  // namespace

bool start_input_thread() {
  std::thread thread;
#if defined(__cpp_exceptions)
  // std::thread reports a thread that cannot be created only by throwing.
  try {
    thread = std::thread(input_thread);
  } catch (const std::system_error&) {
    return false;
  }
#else
  thread = std::thread(input_thread);
#endif
  thread.detach();
  return true;
}

InputLine read_line() {
  std::unique_lock<std::mutex> lock(input_lock);
  line_queued.wait(lock, [] { return !input_queue.empty(); });
  InputLine line = std::move(input_queue.front());
  input_queue.pop_front();
  return line;
}
