// The timing mode of `muravo-tools eval`.
#pragma once
#include <string>
#include <vector>

// Loads the weights at `fv` (keys already loaded) and prints the load time,
// the peak resident memory and the cost per call of evaluate_full,
// evaluate_incremental (miss and hit), evaluation_delta,
// estimate_move_value and stage_value over every position of the games in `files` (CSA or
// KIF records by the name's ending, as read_game_file takes them, else one
// game of USI moves after the last tab of each line). Returns the exit status.
int run_eval_bench(const char* fv, const std::vector<std::string>& files);
