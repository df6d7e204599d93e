// The tools given an input file that is missing, empty, of the wrong kind, a directory
// or unreadable: a message on stderr, a non-zero status, and the output file the user
// already has left as it was.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"
#include "tests/support/tool_run.h"

namespace {
namespace fs = std::filesystem;

enum class Fault { MISSING, EMPTY, TEXT, DIRECTORY, UNREADABLE };

struct Command {
  const char* arguments;   // IN is the spoiled input, OUT the user's existing file
  const char* input_name;  // the tools pick the reader by the name's ending
  bool empty_input_fails;  // an empty or text input is an error (not just nothing to do)
};

const char* fault_name(Fault f) {
  static const char* names[] = {"missing", "empty", "text", "directory", "unreadable"};
  return names[static_cast<int>(f)];
}

std::string with_paths(std::string arguments, const TempDir& dir, const std::string& in) {
  for (auto [word, path] : {std::pair<std::string, std::string>{"IN", in}, {"OUT", dir.file("user.out")}}) {
    const size_t at = arguments.find(word);
    if (at != std::string::npos) arguments.replace(at, word.size(), "\"" + path + "\"");
  }
  return arguments;
}

TEST(ToolBadInputFiles, ReportedWithANonZeroStatusAndTheOutputLeftAlone) {
  const std::vector<Command> commands = {
      {"expand-weights OUT --weights IN", "input", true},
      {"learn IN --out OUT", "input", true},
      {"make-book OUT IN", "input", true},
      {"make-book OUT IN", "input.csa", true},
      {"csa-to-records OUT IN", "input", true},
      {"make-book OUT --keys IN " MURAVO_SOURCE_DIR "/tests/data/games/fs-fs-game-0001.csa", "input", true},
      {"perft 1 --keys IN", "input", true},
      {"book-dump IN", "input", false},
      {"pack-positions OUT IN", "input", true},
      {"check-positions IN", "input", true},
  };
  const bool root = ::geteuid() == 0;  // root reads any file whatever its permissions
  for (const Command& command : commands) {
    for (Fault fault : {Fault::MISSING, Fault::EMPTY, Fault::TEXT, Fault::DIRECTORY, Fault::UNREADABLE}) {
      if ((fault == Fault::EMPTY || fault == Fault::TEXT) && !command.empty_input_fails) continue;
      if (fault == Fault::UNREADABLE && root) continue;
      SCOPED_TRACE(std::string(command.arguments) + " with the input " + fault_name(fault));
      TempDir dir;
      const std::string kept = "the user's own file\n";
      const std::string in = dir.file(command.input_name);
      {
        std::FILE* f = std::fopen(dir.file("user.out").c_str(), "wb");
        std::fputs(kept.c_str(), f);
        std::fclose(f);
      }
      if (fault == Fault::DIRECTORY) fs::create_directory(in);
      if (fault == Fault::EMPTY || fault == Fault::TEXT || fault == Fault::UNREADABLE) {
        std::FILE* f = std::fopen(in.c_str(), "wb");
        if (fault != Fault::EMPTY) std::fputs("this is a text file\n", f);
        std::fclose(f);
        if (fault == Fault::UNREADABLE) fs::permissions(in, fs::perms::none);
      }
      const ToolRun r = run_tools(dir, with_paths(command.arguments, dir, in));
      EXPECT_GT(r.status, 0) << r.err;
      EXPECT_FALSE(r.err.empty());
      EXPECT_EQ(r.err.find("terminate called"), std::string::npos) << r.err;
      EXPECT_EQ(file_text(dir.file("user.out")), kept);
    }
  }
}
}  // namespace
