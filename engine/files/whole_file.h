// Reading and writing a whole data file, with the reason when it cannot be done.
#pragma once
#include <string>
#include <string_view>

// Reads every byte of `path` into `data`. False, with "cannot open PATH: reason" or
// "cannot read PATH: reason" in `error`, when the file cannot be opened or a read fails
// part way (a directory in place of the file, an I/O error); `data` is then unspecified.
bool read_whole_file(const char* path, std::string* data, std::string* error);

// Writes `data` to PATH.tmp-<unique> and renames it over `path`, so that a failed write
// never leaves `path` half written (an old file there stays whole) and writers racing
// for one path each put a whole file in place. False, with the reason in `error`, when
// the temporary file cannot be written or renamed; it is then removed.
bool write_whole_file(const char* path, std::string_view data, std::string* error);
