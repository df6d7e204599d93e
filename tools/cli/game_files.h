// Files of recorded games and key options shared by the book and record tools.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "records/game_record.h"

// Reads the whole file at `path` into `text`. False, with a message on stderr, when it
// cannot be read.
bool read_text_file(const char* path, std::string* text);

// How a game file is read, by its name's ending (any case): ".csa" CSA, ".kif" or ".kifu"
// KIF (UTF-8 or Shift_JIS), anything else lines of USI moves.
enum class GameFileFormat { CSA, KIF, USI };
GameFileFormat game_file_format(std::string_view path);

// Appends the games of `path`, read as game_file_format says. Problems go to stderr as "PATH: line N: ...". False when the
// file cannot be read.
bool read_game_file(const char* path, std::vector<GameRecord>* games);

// True when `games` holds a game; otherwise says on stderr that no game was read and
// that `out` is left as it is, so that a tool never replaces a file with an empty one.
bool any_games(const std::vector<GameRecord>& games, const char* out);

// Fills the key table from the key file `path`, or from DEFAULT_KEY_SEED (the keys of the
// default hashv.bin) when `path` is null. False, with a message on stderr, on failure.
bool use_keys(const char* path);
