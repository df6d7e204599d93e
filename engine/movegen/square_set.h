// Sets of squares as 81-bit masks (bit s stands for square s), so that a scan can look
// at every cell of a line or of the board at once.
#pragma once
#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

struct SquareSet {
  uint64_t lo = 0;  // squares 0..63
  uint64_t hi = 0;  // squares 64..80

  void add(int sq) { (sq < 64 ? lo : hi) |= uint64_t{1} << (sq & 63); }
  void remove(int sq) { (sq < 64 ? lo : hi) &= ~(uint64_t{1} << (sq & 63)); }
  bool has(int sq) const { return (((sq < 64 ? lo : hi) >> (sq & 63)) & 1) != 0; }
  bool empty() const { return (lo | hi) == 0; }
  SquareSet operator&(const SquareSet& o) const { return {lo & o.lo, hi & o.hi}; }
  // Smallest and largest square of a set that is not empty.
  int lowest() const { return lo != 0 ? std::countr_zero(lo) : 64 + std::countr_zero(hi); }
  int highest() const { return hi != 0 ? 127 - std::countl_zero(hi) : 63 - std::countl_zero(lo); }
};

// The occupied squares of an 81-cell board.
inline SquareSet occupied_squares(const int8_t* board) {
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  auto empties = [&](int at) -> uint64_t {
    const __m128i cells = _mm_loadu_si128(reinterpret_cast<const __m128i*>(board + at));
    return static_cast<uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(cells, zero)));
  };
  const uint64_t lo = empties(0) | empties(16) << 16 | empties(32) << 32 | empties(48) << 48;
  const uint64_t hi = empties(64) | uint64_t{board[80] == 0} << 16;
  return {~lo, ~hi & ((uint64_t{1} << 17) - 1)};
#else
  // Eight cells per word: the high bit of each non-empty byte, gathered into one byte.
  auto occupied = [&](int at) -> uint64_t {
    uint64_t w;
    std::memcpy(&w, board + at, 8);
    constexpr uint64_t LOW7 = 0x7F7F7F7F7F7F7F7FULL, HIGH = 0x8080808080808080ULL;
    const uint64_t nonzero = ((((w & LOW7) + LOW7) | w) & HIGH) >> 7;
    return (nonzero * 0x0102040810204080ULL) >> 56;
  };
  SquareSet s;
  for (int i = 0; i < 8; ++i) s.lo |= occupied(8 * i) << (8 * i);
  s.hi = occupied(64) | occupied(72) << 8 | uint64_t{board[80] != 0} << 16;
  return s;
#endif
}
