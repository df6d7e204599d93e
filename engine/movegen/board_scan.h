// Visiting the board's squares by content in ascending order, eight cells per load, so
// the generators' board scans skip empty and enemy cells without a branch each.
#pragma once
#include <bit>
#include <cstdint>
#include <cstring>

#include "position/position.h"

namespace board_scan {
static_assert(std::endian::native == std::endian::little, "cells are read as little-endian words");

constexpr uint64_t LOW7 = 0x7F7F7F7F7F7F7F7FULL;
constexpr uint64_t HIGH = 0x8080808080808080ULL;

// High bit of each byte whose signed code is non-zero in its low seven bits.
inline uint64_t low_bits_set(uint64_t w) { return ((w & LOW7) + LOW7) & HIGH; }

// The high bit of every byte of `w` that holds a piece of SIDE (BLACK: code > 0).
template <int SIDE>
inline uint64_t own_bytes(uint64_t w) {
  return SIDE == BLACK ? low_bits_set(w) & ~w & HIGH : w & HIGH;
}
inline uint64_t empty_bytes(uint64_t w) { return ~(low_bits_set(w) | w) & HIGH; }

// Calls visit(square) for every square 0..80 whose byte `select` marks, ascending.
template <class Select, class Visit>
inline void for_each_cell(const Position& p, Select select, Visit visit) {
  for (int base = 0; base < 80; base += 8) {
    uint64_t w;
    std::memcpy(&w, p.board + base, 8);
    for (uint64_t bits = select(w); bits != 0; bits &= bits - 1)
      visit(base + std::countr_zero(bits) / 8);
  }
  const uint64_t last = static_cast<uint8_t>(p.board[80]);
  if (select(last) & 0x80) visit(80);
}

// Squares holding a piece of SIDE, ascending.
template <int SIDE, class Visit>
inline void for_each_own(const Position& p, Visit visit) {
  for_each_cell(p, own_bytes<SIDE>, visit);
}

// Empty squares, ascending.
template <class Visit>
inline void for_each_empty(const Position& p, Visit visit) {
  for_each_cell(p, empty_bytes, visit);
}
}  // namespace board_scan
