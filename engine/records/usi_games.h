// Reading games written as lines of USI moves from the start position.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "records/game_record.h"

// The games of a text with one game per line: USI moves separated by spaces, optionally
// after "position startpos moves" or "startpos moves"; or the labelled form
// RESULT<TAB>MOVES<TAB>anything, RESULT being 1 (BLACK won), -1 (WHITE won) or 0 (draw).
// Blank lines and lines starting with '#' are skipped. A game is cut before its first
// unreadable or illegal move (and then has no winner); each problem is appended to
// `notes` as "line N: ...". Games without a single move are left out.
std::vector<GameRecord> read_usi_games(std::string_view text, std::vector<std::string>* notes);
