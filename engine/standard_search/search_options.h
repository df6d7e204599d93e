// The standard mode's search options, set by "setoption" while no search runs.
#pragma once
#include <cstdint>

enum class EnteringKingRule : int32_t { NONE = 0, POINTS_24 = 1, POINTS_27 = 2 };

struct SearchOptions {
  int32_t threads = 1;
  int32_t multi_pv = 1;
  int32_t draw_value_cp = 0;  // a repetition's worth for the side to move at the root
  EnteringKingRule entering_king = EnteringKingRule::POINTS_27;
  int32_t max_moves_to_draw = 0;  // game plies at which the game is drawn; 0: no limit
};
extern SearchOptions search_options;

constexpr int32_t MAX_SEARCH_THREADS = 256;
constexpr int32_t MAX_MULTI_PV = 500;
constexpr int32_t MAX_DRAW_VALUE_CP = 30000;
constexpr int32_t MAX_MOVES_TO_DRAW = 100000;
