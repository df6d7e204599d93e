/*
 * Ignores its arguments, prints one line to stderr and returns 2.
 */
#include <cstdio>

#include "tools/commands.h"

int tool_perft(int, char**) {
  std::fprintf(stderr, "not built yet\n");
  return 2;
}
