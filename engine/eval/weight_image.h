// The memory behind the weight tables: one block laid out exactly as fv.bin.
// Loading maps the file read-only where the platform can, so the tables are
// the page cache's own pages (no copy, no fresh memory to fault in: this is
// what keeps "usi" to "usiok" short); elsewhere the file is read into an
// owned block. Tools and tests that fill the tables themselves get an owned,
// zeroed block.
#pragma once
#include <cstdint>
#include <string>

#include "eval/weights.h"

// Writable views of an owned block.
struct WritableWeights {
  int16_t* pairs;                                   // 81 x PAIR_TRIANGLE, file order
  int16_t (*two_king)[81][TWO_KING_FEATURES];       // [81][81][738]
  KingAreaEntry* king_area;                         // KING_AREA_SLOTS
};

// Points the tables at the first WEIGHT_FILE_BYTES of the file at `path` and
// releases the previous block; the file is mapped when `map` is set and the
// platform and the file allow it, and read into a new block otherwise. False,
// with a message on stderr naming the path, when the file cannot be opened or
// read or is shorter; the tables are then unchanged. Pre: no search is running.
bool install_weight_file(const char* path, bool map = true);

// The tables' block when it is owned; otherwise a new owned block, all zero,
// is installed first. A caller that changes pair weights calls
// derive_move_worth (eval/move_value.h) afterwards. Pre: no search is running.
WritableWeights writable_weights();

// Installs a new owned block with every weight zero and releases the previous one.
// Pre: no search is running.
void install_zero_block();

// Writes the tables' block, as a weight file, to `path` through a temporary file
// renamed into place (files/whole_file.h). False, with the reason in `error`, when
// no block is installed or the file cannot be written.
bool save_weight_image(const char* path, std::string* error);

// How the tables are held, for the benchmark's figures: "mapped", "read",
// "owned" or "none".
const char* weight_image_kind();
