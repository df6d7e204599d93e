#include "usi/input_thread.h"

#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>

#include "usi/end_process.h"

namespace {
std::mutex input_lock;
std::condition_variable line_queued;  // signalled by the input thread
std::condition_variable line_taken;   // signalled by read_line
std::deque<std::string> input_queue;

// What the main thread is doing, for "quit": it ends the process only once every
// earlier line has been answered, except that a running search is not waited for.
enum class MainState { WAITING, HANDLING, SEARCHING };
MainState main_state = MainState::HANDLING;

void set_main_state(MainState state) {
  {
    std::lock_guard<std::mutex> lock(input_lock);
    main_state = state;
  }
  line_taken.notify_one();
}

void queue_line(const std::string& line) {
  {
    std::lock_guard<std::mutex> lock(input_lock);
    input_queue.push_back(line);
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

// Waits until the main thread has taken every queued line, then ends the process.
[[noreturn]] void quit_when_drained() {
  {
    std::unique_lock<std::mutex> lock(input_lock);
    line_taken.wait(lock, [] { return input_queue.empty() && main_state != MainState::HANDLING; });
  }
  end_process(0);
}

void input_thread() {
  std::string line;
  while (read_console_line(line)) {
    if (line.starts_with("quit")) quit_when_drained();
    queue_line(line);
  }
  // The front end closed the pipe without "quit": leave as "quit" does.
  quit_when_drained();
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

std::string read_line() {
  set_main_state(MainState::WAITING);
  std::string line;
  {
    std::unique_lock<std::mutex> lock(input_lock);
    line_queued.wait(lock, [] { return !input_queue.empty(); });
    line = std::move(input_queue.front());
    input_queue.pop_front();
    main_state = MainState::HANDLING;
  }
  return line;
}

void searching() { set_main_state(MainState::SEARCHING); }
