// The "position" command: rebuilding the root position.
#pragma once
#include <string_view>

// "position sfen BOARD SIDE HANDS [NUMBER] [moves ...]": the root position from
// the SFEN, then its moves as below. game_ply gets the parity of the side to
// move (ply 0 only for the start position itself). A bad SFEN, or one whose
// side not to move is in check, leaves the root position as it was and is
// named on an "info string" line.
//
// Any other line is read as "position startpos [moves ...]":
// resets the root position to the start position with game_ply 0 and replays the
// move words after the first three words of `line` (normally "position startpos
// moves"), alternating sides from BLACK. The replay ends at the end of the line
// or at an empty word (two blanks in a row). A word that does not decode, or is
// not a legal shogi move where it stands (non-promoting forms included), ends the
// replay too: the position keeps the moves before it and an "info string" line
// names the word. game_ply = the number
// of moves replayed. inaniwa_mode and time_used_ms are left alone.
void set_position(std::string_view line);
