// The squares of each side's pieces as sets, read off the board at once, so that the mate
// solver's answer generator visits only the pieces around a square instead of its cells.
#pragma once
#include <bit>
#include <cstdint>

#include "movegen/square_set.h"
#include "position/piece.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

struct SideSquares {
  SquareSet of[2];  // BLACK's pieces (positive codes), WHITE's (negative)
  SquareSet occupied() const { return {of[BLACK].lo | of[WHITE].lo, of[BLACK].hi | of[WHITE].hi}; }
};

inline SideSquares side_squares(const int8_t* board) {
  SideSquares s;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  auto read = [&](int at, int shift, SquareSet& black_set, SquareSet& white_set, bool low) {
    const __m128i cells = _mm_loadu_si128(reinterpret_cast<const __m128i*>(board + at));
    const uint64_t black = static_cast<uint16_t>(_mm_movemask_epi8(_mm_cmpgt_epi8(cells, zero)));
    const uint64_t white = static_cast<uint16_t>(_mm_movemask_epi8(_mm_cmplt_epi8(cells, zero)));
    (low ? black_set.lo : black_set.hi) |= black << shift;
    (low ? white_set.lo : white_set.hi) |= white << shift;
  };
  for (int at = 0; at < 64; at += 16) read(at, at, s.of[BLACK], s.of[WHITE], true);
  read(64, 0, s.of[BLACK], s.of[WHITE], false);
  if (board[80] > 0) s.of[BLACK].add(80);
  if (board[80] < 0) s.of[WHITE].add(80);
#else
  for (int sq = 0; sq < 81; ++sq) {
    if (board[sq] > 0) s.of[BLACK].add(sq);
    if (board[sq] < 0) s.of[WHITE].add(sq);
  }
#endif
  return s;
}

// Calls found(square) for the squares of `set`, ascending, until it returns true; true
// when one did.
template <class Found>
inline bool any_square(const SquareSet& set, Found found) {
  for (uint64_t bits = set.lo; bits != 0; bits &= bits - 1)
    if (found(std::countr_zero(bits))) return true;
  for (uint64_t bits = set.hi; bits != 0; bits &= bits - 1)
    if (found(64 + std::countr_zero(bits))) return true;
  return false;
}
