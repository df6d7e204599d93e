// The optional piece-value file param.h_ and the rewrite of the material tables.
#pragma once
#include <cstdint>

// Sets piece_value for the thirteen non-king types and derives exchange_value
// and promotion_gain from them (both signs); OU, EMPTY and the promotion gain
// of KI and of the promoted types stay as they are.
void set_piece_values(int32_t v_fu, int32_t v_ky, int32_t v_ke, int32_t v_gi, int32_t v_ki,
                      int32_t v_ka, int32_t v_hi, int32_t v_to, int32_t v_ny, int32_t v_nk,
                      int32_t v_ng, int32_t v_um, int32_t v_ry);

// Reads the first 14 lines of `path` ("#define DPawn 87" style: the second
// word names the piece, possibly abbreviated, the third is its value) and
// calls set_piece_values. A piece the file does not name keeps its current
// value; a line whose value has no digits or lies outside -1000000..1000000
// is skipped with a message on stderr, and the pieces the file does not name are
// listed there. Returns false, changing nothing, when the file cannot be opened
// or read (a read error, such as a directory, is reported on stderr).
bool apply_piece_value_file(const char* path);
