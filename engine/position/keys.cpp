/*
 * Fills the Zobrist table from a file or a seed, writes it out, and hashes a whole position with
 * it. Loading and writing share one layout: key k starts at byte 8k and belongs to row k / 95,
 * cell k % 95. compute_keys uses whatever the table holds, so fill the table first and recompute
 * stored keys after refilling it.
 */
#include "position/keys.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

uint64_t zobrist_keys[32][95];

bool load_hash_keys(const char* path) {
  std::FILE* file = std::fopen(path, "rb");
  if (file == nullptr) {
    std::fprintf(stderr, "cannot open key file %s: %s\n", path, std::strerror(errno));
    return false;
  }
  // Everything is read into this buffer first, so a failed check below returns with zobrist_keys
  // untouched.
  unsigned char bytes[KEY_FILE_BYTES];
  const size_t got = std::fread(bytes, 1, sizeof bytes, file);
  const bool failed = std::ferror(file) != 0;
  // Saved now because fgetc and fclose may overwrite errno before the message is printed.
  const int read_errno = errno;
  const bool longer = got == sizeof bytes && std::fgetc(file) != EOF;
  std::fclose(file);
  if (failed) {
    std::fprintf(stderr, "cannot read key file %s: %s\n", path, std::strerror(read_errno));
    return false;
  }
  if (longer)
    std::fprintf(stderr, "key file %s is longer than %d bytes; the rest is ignored\n", path, KEY_FILE_BYTES);
  if (got != sizeof bytes) {
    std::fprintf(stderr, "key file %s is too short: %zu of %d bytes\n", path, got, KEY_FILE_BYTES);
    return false;
  }
  // Assemble each key byte by byte, so the host's byte order does not matter.
  for (int k = 0; k < KEY_ROWS * KEY_CELLS; ++k) {
    uint64_t key = 0;
    for (int b = 7; b >= 0; --b) key = (key << 8) | bytes[k * 8 + b];
    zobrist_keys[k / KEY_CELLS][k % KEY_CELLS] = key;
  }
  return true;
}

void generate_hash_keys(uint64_t seed) {
  uint64_t state = seed;
  for (auto& row : zobrist_keys)
    for (uint64_t& key : row) key = splitmix64(state);
}

bool write_hash_keys(const char* path) {
  unsigned char bytes[KEY_FILE_BYTES];
  for (int k = 0; k < KEY_ROWS * KEY_CELLS; ++k) {
    const uint64_t key = zobrist_keys[k / KEY_CELLS][k % KEY_CELLS];
    for (int b = 0; b < 8; ++b) bytes[k * 8 + b] = static_cast<unsigned char>(key >> (8 * b));
  }
  std::FILE* file = std::fopen(path, "wb");
  if (file == nullptr) {
    std::fprintf(stderr, "cannot create key file %s: %s\n", path, std::strerror(errno));
    return false;
  }
  const size_t written = std::fwrite(bytes, 1, sizeof bytes, file);
  // fclose flushes buffered bytes, so a write error may surface only here; it runs even after a
  // short fwrite.
  const bool closed = std::fclose(file) == 0;
  if (written != sizeof bytes || !closed) {
    std::fprintf(stderr, "cannot write key file %s\n", path);
    return false;
  }
  return true;
}

void compute_keys(Position& p) {
  uint64_t board_key = 0;
  // Empty squares count too, through row 14, which is why make_move XORs the EMPTY key in and out.
  for (int sq = 0; sq < 81; ++sq) board_key ^= board_cell_key(p.board[sq], sq);
  uint64_t hand_key = 0;
  for (int i = 0; i < 14; ++i) hand_key ^= hand_cell_key(p.hands[i], 81 + i);
  p.board_key = board_key;
  p.hand_key = hand_key;
}
