// Files of recorded games and key options shared by the book and record tools.
#pragma once
#include <string>
#include <vector>

#include "records/game_record.h"

// Reads the whole file at `path` into `text`. False, with a message on stderr, when it
// cannot be read.
bool read_text_file(const char* path, std::string* text);

// Appends the games of `path`: a CSA file when its name ends in ".csa" (any case), else a
// file of USI move lines. Problems go to stderr as "PATH: line N: ...". False when the
// file cannot be read.
bool read_game_file(const char* path, std::vector<GameRecord>* games);

// True when `games` holds a game; otherwise says on stderr that no game was read and
// that `out` is left as it is, so that a tool never replaces a file with an empty one.
bool any_games(const std::vector<GameRecord>& games, const char* out);

// Fills the key table from the key file `path`, or from DEFAULT_KEY_SEED (the keys of the
// default hashv.bin) when `path` is null. False, with a message on stderr, on failure.
bool use_keys(const char* path);
