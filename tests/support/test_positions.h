// Position helpers shared by the tests of every module.
#pragma once
#include "position/position.h"

// The position of `sfen`; fails the running test (and returns the start
// position) when the text does not parse.
Position position_from_sfen(const char* sfen, int* side_to_move = nullptr);

// Field-by-field equality (the record has padding bytes, so memcmp will not do).
bool same_position(const Position& a, const Position& b);
