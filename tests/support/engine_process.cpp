/*
 * Runs the engine binary as a child process for the tests. EngineDirectory fills a folder with
 * links to shared data files and a settings file; EngineProcess forks the engine there, with pipes
 * on stdin and stdout and a file for stderr. Answers gather in buffer_ until read_line can cut off
 * a whole line. wait_exit reaps the child and records it in exited_, which tells the destructor
 * whether a kill is still due.
 */
#include "tests/support/engine_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

namespace fs = std::filesystem;

namespace {
// Runs a command line; its exit status (-1 when it could not run).
int run_command(const std::vector<std::string>& arguments) {
  pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    int null_fd = open("/dev/null", O_WRONLY);
    if (null_fd >= 0) dup2(null_fd, 1);
    std::vector<char*> argv;
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    // Reached only if execv failed; _exit skips the exit handlers and stdio buffers copied from
    // the parent, which would otherwise run or flush twice.
    _exit(127);
  }
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The data directory shared by every engine run of this build tree: hashv.bin and
// a zero fv.bin (207 MB), made once under a file lock.
const std::string& shared_data_directory() {
  // The initializer runs once per process; the file lock makes other test processes wait, then
  // find the files present.
  static const std::string path = [] {
    fs::path dir = fs::path(MURAVO_TOOLS).parent_path() / "usi-test-data";
    fs::create_directories(dir);
    int lock = open((dir / "lock").c_str(), O_CREAT | O_RDWR, 0644);
    flock(lock, LOCK_EX);
    if (!fs::exists(dir / "hashv.bin"))
      run_command({MURAVO_TOOLS, "make-keys", (dir / "hashv.bin").string()});
    if (!fs::exists(dir / "fv.bin")) {
      // The rename comes last, so a run stopped midway leaves only the partial name and the next
      // one starts over.
      fs::path partial = dir / "fv.bin.partial";
      if (run_command({MURAVO_TOOLS, "make-fv", partial.string(), "--zero"}) == 0)
        fs::rename(partial, dir / "fv.bin");
    }
    flock(lock, LOCK_UN);
    close(lock);
    return dir.string();
  }();
  return path;
}
}  // namespace

EngineDirectory::EngineDirectory() : EngineDirectory(Options{}) {}

EngineDirectory::EngineDirectory(const Options& options) {
  const std::string& data = shared_data_directory();
  if (options.keys) fs::create_symlink(data + "/hashv.bin", file("hashv.bin"));
  if (options.weights) fs::create_symlink(data + "/fv.bin", file("fv.bin"));
  if (options.log_directory) fs::create_directory(file("log"));
  if (!options.settings.empty()) write("setting.txt", options.settings);
}

std::string EngineDirectory::read(const std::string& name) const { return file_text(file(name)); }

// Opening follows symlinks: a linked data file must be removed first, or the copy shared by other
// runs would be overwritten.
void EngineDirectory::write(const std::string& name, const std::string& text) const {
  std::ofstream(file(name), std::ios::binary) << text;
}

EngineProcess::EngineProcess(const std::string& directory, const std::vector<std::string>& arguments,
                             uint64_t file_size_limit)
    : error_path_(directory + "/stderr.txt") {
  // A write to an engine that has exited then fails with an error instead of killing the test
  // process.
  signal(SIGPIPE, SIG_IGN);
  int to_engine[2], from_engine[2];
  if (pipe(to_engine) != 0 || pipe(from_engine) != 0) std::abort();
  pid_ = fork();
  if (pid_ < 0) std::abort();
  if (pid_ == 0) {
    if (chdir(directory.c_str()) != 0) _exit(126);
    dup2(to_engine[0], 0);
    dup2(from_engine[1], 1);
    int error_fd = open(error_path_.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
    if (error_fd >= 0) dup2(error_fd, 2);
    // If the child kept the write end of its own stdin, close_input could not give it an end of
    // file.
    close(to_engine[1]);
    close(from_engine[0]);
    if (file_size_limit > 0) {
      // The ignored signal and the limit both outlast execv: a write past the limit fails with an
      // error instead of ending the engine, much like a full disk.
      signal(SIGXFSZ, SIG_IGN);
      const rlimit limit{file_size_limit, file_size_limit};
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    std::vector<char*> argv{const_cast<char*>(MURAVO_ENGINE)};
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(MURAVO_ENGINE, argv.data());
    _exit(127);
  }
  close(to_engine[0]);
  // The parent's copy of the write end must go, or read would not report end of file after the
  // engine exits.
  close(from_engine[1]);
  input_ = to_engine[1];
  output_ = from_engine[0];
}

EngineProcess::~EngineProcess() {
  if (!exited_) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (input_ >= 0) close(input_);
  close(output_);
}

void EngineProcess::send_raw(const std::string& bytes) {
  size_t done = 0;
  while (input_ >= 0 && done < bytes.size()) {
    ssize_t n = write(input_, bytes.data() + done, bytes.size() - done);
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}

void EngineProcess::send(const std::string& text) { send_raw(text + "\n"); }

void EngineProcess::close_input() {
  if (input_ >= 0) close(input_);
  input_ = -1;
}

// Bytes after the newline stay in buffer_ for the next call: a chunk holding "a", a newline and
// "b" gives "a" and keeps "b". A timeout and an end of output both give nullopt, and an unfinished
// last line is not returned.
std::optional<std::string> EngineProcess::read_line(Duration wait) {
  auto deadline = std::chrono::steady_clock::now() + wait;
  while (true) {
    size_t end = buffer_.find('\n');
    if (end != std::string::npos) {
      std::string line = buffer_.substr(0, end);
      buffer_.erase(0, end + 1);
      return line;
    }
    auto left = std::chrono::duration_cast<Duration>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return std::nullopt;
    pollfd fd{output_, POLLIN, 0};
    if (poll(&fd, 1, static_cast<int>(left.count())) <= 0) continue;
    char chunk[4096];
    ssize_t n = ::read(output_, chunk, sizeof chunk);
    if (n <= 0) return std::nullopt;
    buffer_.append(chunk, static_cast<size_t>(n));
  }
}

std::optional<std::string> EngineProcess::read_until(const std::string& prefix,
                                                     std::vector<std::string>* skipped, Duration wait) {
  auto deadline = std::chrono::steady_clock::now() + wait;
  while (true) {
    // One deadline covers all the lines, so a talkative engine cannot stretch the wait.
    auto left = std::chrono::duration_cast<Duration>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return std::nullopt;
    std::optional<std::string> line = read_line(left);
    if (!line) return std::nullopt;
    if (line->compare(0, prefix.size(), prefix) == 0) return line;
    if (skipped != nullptr) skipped->push_back(*line);
  }
}

std::optional<int> EngineProcess::wait_exit(Duration wait) {
  auto deadline = std::chrono::steady_clock::now() + wait;
  while (std::chrono::steady_clock::now() < deadline) {
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      // The child is now reaped, so a further call would find nothing and run to its deadline.
      exited_ = true;
      // Death by signal maps above 128, as in shells: SIGKILL (9) gives 137.
      return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return std::nullopt;
}

std::string EngineProcess::error_text() const { return file_text(error_path_); }

bool has_sanitizer_report(const std::string& stderr_text) {
  return stderr_text.find("Sanitizer") != std::string::npos ||
         stderr_text.find("runtime error:") != std::string::npos;
}

// The result is the tool's exit status, or -1 if the fork failed or a signal ended it.
int perft_check(const std::vector<std::string>& moves, const std::string& sfen) {
  std::vector<std::string> arguments{MURAVO_TOOLS, "perft", "1", "--all-forms"};
  if (!sfen.empty()) {
    arguments.push_back("--sfen");
    arguments.push_back(sfen);
  }
  arguments.insert(arguments.end(), moves.begin(), moves.end());
  return run_command(arguments);
}
