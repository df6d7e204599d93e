// The main thread's USI command loop.
#pragma once
#include <string_view>

// Line tests of the command loop.
// True when `line` is a leading part of `keyword` (the empty line included).
bool is_prefix_of(std::string_view line, std::string_view keyword);
// True when `line` starts with `keyword`.
bool begins_with(std::string_view line, std::string_view keyword);

// Takes lines from the input queue and answers them, forever (the input thread
// ends the process on "quit"). Starts in the Idle state; "usinewgame" enters
// InGame, "gameover" returns to Idle.
[[noreturn]] void command_loop();
