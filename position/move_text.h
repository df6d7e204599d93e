// Move text in USI notation (for the GUI) and compact CSA notation (for logs).
#pragma once
#include "position/move.h"

// Shared result buffer of move_to_usi; also holds "resign" when a caller writes it.
extern char move_text[256];

// USI text of `m` ("7g7f", "2b8h+", "P*5e") in move_text, which the next call
// overwrites. `m` must not be MOVE_NONE.
const char* move_to_usi(const Move& m);

// Compact CSA text of `m` ("7776FU", "2288KA!", "0055FU", "NA" for MOVE_NONE),
// from a ring of 16 buffers: the last 16 results stay valid together. A board
// move must carry the moving piece's code in `piece`.
const char* move_to_csa(const Move& m);
