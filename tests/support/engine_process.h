// Driving the built engine through pipes, with bounded waits (POSIX; tests only).
#pragma once
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

// A fresh working directory for one engine run: hashv.bin and fv.bin (all-zero
// weights) linked from a data directory that is made once per build tree, plus
// an empty log/ unless told otherwise. Removed with everything in it at the end
// (one per test at a time: the directory is named after the test).
class EngineDirectory {
 public:
  struct Options {
    bool keys = true;
    bool weights = true;
    bool log_directory = true;
    std::string settings;  // written to setting.txt when not empty
  };
  EngineDirectory();
  explicit EngineDirectory(const Options& options);

  std::string path() const { return dir_.path().string(); }
  std::string file(const std::string& name) const { return dir_.file(name); }
  // The whole text of a file of the directory ("" when missing).
  std::string read(const std::string& name) const;
  void write(const std::string& name, const std::string& text) const;

 private:
  TempDir dir_;
};

// One engine process (MURAVO_ENGINE) started in a working directory; killed at
// the end if it is still running.
class EngineProcess {
 public:
  using Duration = std::chrono::milliseconds;
  // No single answer takes this long, not even "usi" (which loads 207 MB of
  // weights) in a sanitizer build on a busy machine.
  static constexpr Duration WAIT{120000};

  // `file_size_limit` (bytes, 0 for none) caps every file the engine writes, as a
  // full disk would: a write past it fails instead of stopping the process.
  EngineProcess(const std::string& directory, const std::vector<std::string>& arguments = {},
                uint64_t file_size_limit = 0);
  ~EngineProcess();
  EngineProcess(const EngineProcess&) = delete;
  EngineProcess& operator=(const EngineProcess&) = delete;

  // Writes `text` followed by a line feed.
  void send(const std::string& text);
  // Writes raw bytes (no line feed added).
  void send_raw(const std::string& bytes);
  // Closes the engine's standard input.
  void close_input();

  // The next output line, or nothing when none arrives within `wait` or the
  // engine closed its output.
  std::optional<std::string> read_line(Duration wait = WAIT);
  // Reads lines until one begins with `prefix` and returns it (nothing on time-out
  // or end of output); the lines read on the way are appended to `skipped`.
  std::optional<std::string> read_until(const std::string& prefix,
                                        std::vector<std::string>* skipped = nullptr,
                                        Duration wait = WAIT);
  // Waits for the process to end; its exit status, or nothing on time-out.
  std::optional<int> wait_exit(Duration wait = WAIT);
  // Everything the engine wrote to standard error so far.
  std::string error_text() const;

 private:
  int pid_ = -1;
  int input_ = -1;
  int output_ = -1;
  std::string buffer_;
  std::string error_path_;
  bool exited_ = false;
};

// True when `stderr_text` holds a sanitizer report.
bool has_sanitizer_report(const std::string& stderr_text);

// Exit status of `muravo-tools perft 1 --all-forms [--sfen SFEN] MOVES...`: 0 when
// every move is legal in turn from the start position (or `sfen`; non-promoting
// forms included), 2 when one is not.
int perft_check(const std::vector<std::string>& moves, const std::string& sfen = "");
