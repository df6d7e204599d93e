/*
 * Flushes both standard streams first, because std::_Exit may drop buffered output.
 */
#include "files/end_process.h"

#include <cstdio>
#include <cstdlib>

void end_process(int status) {
  std::fflush(stdout);
  std::fflush(stderr);
  std::_Exit(status);
}
