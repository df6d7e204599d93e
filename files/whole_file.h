// Reading a whole data file, with the reason when it cannot be read.
#pragma once
#include <string>

// Reads every byte of `path` into `data`. False, with "cannot open PATH: reason" or
// "cannot read PATH: reason" in `error`, when the file cannot be opened or a read fails
// part way (a directory in place of the file, an I/O error); `data` is then unspecified.
bool read_whole_file(const char* path, std::string* data, std::string* error);
