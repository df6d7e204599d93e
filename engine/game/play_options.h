// The standard USI mode's options that change how a game is played (the GUI sets
// them with "setoption" while no search runs; the tournament modes offer none).
#pragma once
#include <cstdint>

#include "game/book.h"

// Searched moves in a row whose score stays below -ResignValue before the engine resigns.
constexpr int32_t RESIGN_STREAK = 3;
constexpr int32_t MAX_RESIGN_VALUE = 99999;  // cp
constexpr int32_t MAX_NETWORK_DELAY_MS = 10000;

struct PlayOptions {
  bool own_book = true;                   // USI_OwnBook: the fixed first move and the book answer
  int32_t book_max_ply = BOOK_PLY_LIMIT;  // BookMaxPly: the last game ply the book answers at
  int32_t resign_value = 0;               // ResignValue in cp; 0: never resign on the score
  int32_t skill_level = 20;               // SkillLevel (game/skill_level.h); 20: full strength
};
extern PlayOptions play_options;
