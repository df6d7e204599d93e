// The main and quiescence searches' pruning margins and reduction thresholds, in
// material points (margins) and as factors of a move's success rate (ratios).
#pragma once
#include <cstdint>

constexpr int16_t qsearch_futility_margin = 30;
constexpr int16_t futility_margin_1 = 440;  // new depth 8..11 before the move; below 8 after it
constexpr int16_t futility_margin_2 = 440;  // new depth 4..7 before the move; below 12 after it
// Null-window nodes reduce by 8, 6, 4 or 2 quarter plies while ratio x good < tried.
constexpr int16_t reduction_ratio_1 = 100;
constexpr int16_t reduction_ratio_2 = 60;
constexpr int16_t reduction_ratio_3 = 50;
constexpr int16_t reduction_ratio_4 = 30;
// Other nodes by 6, 4 or 2.
constexpr int16_t reduction_ratio_pv_1 = 180;
constexpr int16_t reduction_ratio_pv_2 = 70;
constexpr int16_t reduction_ratio_pv_3 = 40;
