// Fixed-width little-endian integers in byte buffers: the data files keep this byte
// order on every platform.
#pragma once
#include <cstdint>

// The `bytes`-byte (1..8) little-endian integer at `p`.
inline uint64_t read_le(const uint8_t* p, int bytes) {
  uint64_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

// Writes the low `bytes` bytes (1..8) of `v` at `p`, lowest first.
inline void write_le(uint8_t* p, uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
