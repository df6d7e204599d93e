// What an engine may write to a GUI: checks on the engine's output lines.
#pragma once
#include <string>
#include <vector>

// The blank-separated words of `text`.
std::vector<std::string> words_of(const std::string& text);

// True when `line` is an "info" line of standard fields only.
bool is_standard_info(const std::string& line);

// True when `line` is something the engine may say in USI.
bool is_usi_line(const std::string& line);
