#include "tests/support/tool_run.h"

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

ToolRun run_tools(const TempDir& dir, const std::string& arguments) {
  const std::string command = std::string("\"") + MURAVO_TOOLS + "\" " + arguments + " >\"" +
                              dir.file("out") + "\" 2>\"" + dir.file("err") + "\"";
  const int raw = std::system(command.c_str());
  auto slurp = [](const std::string& path) {
    std::ostringstream s;
    s << std::ifstream(path).rdbuf();
    return s.str();
  };
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, slurp(dir.file("out")), slurp(dir.file("err"))};
}
