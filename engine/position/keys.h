// Zobrist keys of the board cells and hand counts, and the key file hashv.bin.
#pragma once
#include <cstdint>

#include "position/position.h"

// Row = value + 14, cell = square 0..80 (value = piece code -14..14) or
// 81 + hand index (value = count 0..17, rows 14..31). Rows 29..31 of the
// board cells are never used.
extern uint64_t zobrist_keys[32][95];

constexpr int KEY_ROWS = 32;
constexpr int KEY_CELLS = 95;
constexpr int KEY_FILE_BYTES = KEY_ROWS * KEY_CELLS * 8;  // 24,320
static_assert(KEY_FILE_BYTES == 24320);

// Seed of the keys that `muravo-tools make-keys` writes by default and that the
// tests use: the ASCII text "MuravoZK" read as a big-endian number.
constexpr uint64_t DEFAULT_KEY_SEED = 0x4D757261766F5A4BULL;

// One step of the splitmix64 generator: advances `state`, returns the next value.
// Fixed integer arithmetic, so a seed gives the same keys on every machine.
inline uint64_t splitmix64(uint64_t& state) {
  uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

// Reads the 3040 little-endian keys of `path` into zobrist_keys (a longer file is
// used with a note on stderr). On a missing, unreadable or short file prints the
// reason on stderr, leaves the table unchanged and
// returns false; the caller must not go on with the old (possibly zero) table.
bool load_hash_keys(const char* path = "./hashv.bin");

// Fills zobrist_keys row by row with successive splitmix64 outputs from `seed`.
void generate_hash_keys(uint64_t seed);

// Writes zobrist_keys to `path` in the key-file format (24,320 bytes, little-endian,
// row by row). Prints the reason on stderr and returns false when writing fails.
bool write_hash_keys(const char* path);

// The key of board cell `sq` (0..80) holding piece code `code` (-14..14).
inline uint64_t board_cell_key(int code, int sq) { return zobrist_keys[code + 14][sq]; }

// The key of hand cell `cell` (81..94) holding `count` (0..18). The file has rows
// for counts 0..17 only; count 18 (every pawn in one hand) takes the splitmix64
// output that follows the cell's count-17 key used as the generator state. The
// mixing is a bijection, so no two cells share it, and it is unrelated to the
// table's own keys.
inline uint64_t hand_cell_key(int count, int cell) {
  if (count < 18) return zobrist_keys[count + 14][cell];
  uint64_t state = zobrist_keys[31][cell];
  return splitmix64(state);
}

// Sets board_key and hand_key of `p` from its board and hands; nothing else changes.
void compute_keys(Position& p);
