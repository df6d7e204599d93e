// Runs muravo-tools as a user does, for the tests of its sub-commands.
#pragma once
#include <string>

#include "tests/support/temp_dir.h"

struct ToolRun {
  int status;       // exit status, -1 when the program did not exit normally
  std::string out;  // standard output
  std::string err;  // standard error
};

// Runs `muravo-tools ARGUMENTS` (a shell word list) with its output in `dir`.
ToolRun run_tools(const TempDir& dir, const std::string& arguments);
