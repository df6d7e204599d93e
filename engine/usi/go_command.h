// Reading the "go" command of the standard USI mode.
#pragma once
#include <string>
#include <string_view>

#include "game/go_request.h"

// Reads the fields of `line` ("go [ponder] [btime N] [wtime N] [byoyomi N]
// [binc N] [winc N] [movetime N] [depth N] [nodes N] [infinite]") into `out`
// (start_tick left alone). Words it cannot use (an unknown word, a number that
// is missing, negative or too large) are skipped and named in `*problems`,
// empty when there were none.
void parse_go(std::string_view line, GoRequest* out, std::string* problems);
