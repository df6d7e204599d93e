/*
 * Zeroes all the history tables, or halves butterfly and capture scores while continuation and
 * counter entries stay as they are.
 */
#include "standard_search/move_histories.h"

#include <cstring>

void MoveHistories::clear() { std::memset(this, 0, sizeof *this); }

void MoveHistories::age() {
  for (auto& side : butterfly)
    for (auto& from : side)
      for (int16_t& h : from) h = static_cast<int16_t>(h / 2);
  for (auto& row : capture)
    for (int16_t& h : row) h = static_cast<int16_t>(h / 2);
}
