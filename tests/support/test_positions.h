// Position helpers shared by the tests of every module.
#pragma once
#include <initializer_list>
#include <utility>

#include "position/position.h"

// The position of `sfen`; fails the running test (and returns the start
// position) when the text does not parse.
Position position_from_sfen(const char* sfen, int* side_to_move = nullptr);

// The two kings on 5i and 5a plus `pieces` ({square, code}) and the hand
// counts `hands` ({hand index, count}), keys and material set.
Position position_with(std::initializer_list<std::pair<int, int>> pieces,
                       std::initializer_list<std::pair<int, int>> hands = {});
// The colour-swapped position rotated by 180 degrees (keys, material and king squares set).
Position mirror_position(const Position& p);
