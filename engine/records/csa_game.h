// Reading game records in the standard CSA format (V2.2, as match servers and GUIs write it).
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "records/game_record.h"

// The games of a CSA text, several games separated by "/" lines. Each game must start
// from the standard start position (PI without handicap, or P1..P9 rows equal to it with
// empty hands, BLACK to move). Moves are replayed with a legality test and a game is cut
// before its first unreadable or illegal move; comments ('), times (T), names, and
// information lines are skipped. The result comes from the ending (%TORYO, %TSUMI,
// %TIME_UP, %KACHI, %+ILLEGAL_ACTION, %-ILLEGAL_ACTION; a game without one is won by the
// side that mated) and is NO_WINNER for draws, interruptions and cut games. Each problem
// is appended to `notes` as "line N: ...". Games without a single move are left out.
std::vector<GameRecord> read_csa_games(std::string_view text, std::vector<std::string>* notes);
