// muravo-mate-oracle driven as a program: its lines must read like muravo-tools mate's.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {
// The exit status, or -1 when the program did not start or did not exit normally, and what it
// wrote to stdout.
struct OracleRun {
  int status;
  std::string out;
};

OracleRun run_oracle(const std::string& args) {
  OracleRun r{-1, ""};
  // Drops stderr, so `out` shows whether messages stay off stdout.
  FILE* pipe = popen((std::string(MURAVO_MATE_ORACLE) + " " + args + " 2>/dev/null").c_str(), "r");
  if (pipe == nullptr) return r;
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) r.out.append(buffer, n);
  const int raw = pclose(pipe);
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return r;
}

TEST(MateOracle, SolvesAFileInTheMateToolsFormat) {
  // The process id keeps test runs at the same time from sharing a file.
  const std::string path = ::testing::TempDir() + "oracle-positions-" + std::to_string(getpid()) + ".txt";
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // program starts.
  std::ofstream(path) << "# a mate, a position without one, one unreadable\n"
                         "sfen 8k/9/8P/9/9/9/9/9/K8 b G 1 # mate 1\n"
                         "startpos moves 7g7f # nomate\n"
                         "startpos moves 7g7e\n";
  const OracleRun r = run_oracle("--ms 2000 --file " + path);
  // Removed before the checks, so a failure leaves no file behind.
  std::remove(path.c_str());
  EXPECT_EQ(r.status, 1) << "the unreadable line fails the run";
  EXPECT_NE(r.out.find("2\tmate 1\tknown 1\tnodes "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\tG*1b\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("3\tnomate\tknown nomate\tnodes "), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("\n4\t"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("length 1-3: solved 1/1 "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("length no mate: solved 1/1 "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("total: positions 2 mate 1 nomate 1 unknown 0 "), std::string::npos) << r.out;
}

TEST(MateOracle, RefusesBadArguments) {
  // Zero is refused like text, as the limits must be at least 1.
  for (const char* args : {"", "--file", "--ms 0 --file /dev/null", "--nodes x --file /dev/null", "--frob 1",
                           "--file /nonexistent/positions.txt"}) {
    const OracleRun r = run_oracle(args);
    EXPECT_EQ(r.status, 2) << args;
    EXPECT_EQ(r.out, "") << args;
  }
}
}  // namespace
