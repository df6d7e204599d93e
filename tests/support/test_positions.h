// Position helpers shared by the tests of every module.
#pragma once
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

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

// The start position after the USI `moves`, each played with make_move (no
// legality test); `side_to_move` gets the side to move after them. A word that
// is not a move text fails the running test and ends the replay.
Position position_after_usi(const std::vector<std::string>& moves, int* side_to_move = nullptr);
