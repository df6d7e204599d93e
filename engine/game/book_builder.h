// Building an opening book from recorded games.
#pragma once
#include <vector>

#include "game/book.h"
#include "records/game_record.h"

struct BookBuildOptions {
  int ply_limit = BOOK_PLY_LIMIT;  // positions after at most this many moves
  int min_count = 1;               // moves played fewer times are left out
};

// The book entries of `games` (replayed with the current key table): for every position
// after 0 .. ply_limit moves, one entry per move played there by the side to move.
// A move scores 2 for each play by the winner, 1 for each play in a game without a winner
// and 0 for the loser's plays; its weight is 1000 x score / the best score of the position
// (so the favourite weighs 1000 and the probe's random 0..999 gives the others a chance
// that shrinks with their share). Moves played fewer than min_count times or only by
// losers are left out. Within a position the heavier entries come first, so that of two
// moves the book cannot tell apart (same from and to) the heavier one is kept.
void build_book_entries(const std::vector<GameRecord>& games, const BookBuildOptions& options,
                        std::vector<BookEntry> entries[2]);
