/*
 * Runs the tool through the shell, with both output streams sent to files that are read back after
 * it ends.
 */
#include "tests/support/tool_run.h"

#include <sys/wait.h>

#include <cstdlib>

ToolRun run_tools(const TempDir& dir, const std::string& arguments) {
  // The arguments stay unquoted so that the shell splits them into words.
  const std::string command = std::string("\"") + MURAVO_TOOLS + "\" " + arguments + " >\"" +
                              dir.file("out") + "\" 2>\"" + dir.file("err") + "\"";
  const int raw = std::system(command.c_str());
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, file_text(dir.file("out")), file_text(dir.file("err"))};
}
