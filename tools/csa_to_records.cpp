/*
 * Ignores its arguments, prints a notice on stderr and returns 2.
 */
#include <cstdio>

#include "tools/commands.h"

int tool_csa_to_records(int, char**) {
  std::fprintf(stderr, "not built yet\n");
  return 2;
}
