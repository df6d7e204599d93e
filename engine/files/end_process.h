// Ending the process from any thread.
#pragma once

// Flushes standard output and error and ends the process with `status` at once.
// No static destructors run, so nothing another thread is still using (the input
// queue, the search tables, a pondering thread) is torn down under it.
[[noreturn]] void end_process(int status);
