/*
 * Turns the learned factor parameters into the binary weight file and the text of the piece-value
 * file. Each table entry is summed from its factors, clamped to int16, laid out as little-endian
 * bytes and passed to HashedFile, which writes and hashes in one step. The section order is the
 * file format: pair triangles, two-king weights, then the zeroed king-area table.
 */
#include "tools/learn/expand_weights.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "eval/weights.h"
#include "tools/learn/factors.h"
#include "tools/learn/sha256.h"

namespace {
// Saturates instead of wrapping and counts each value it had to change: 40000 is stored as 32767
// and adds one to the count.
int16_t clamp16(int64_t v, int64_t* clamped) {
  if (v > 32767 || v < -32768) ++*clamped;
  return static_cast<int16_t>(std::clamp<int64_t>(v, -32768, 32767));
}

// Little-endian bytes of int16 values, whatever the host.
void append_le(std::vector<char>& out, const std::vector<int16_t>& values) {
  out.resize(values.size() * 2);
  for (size_t i = 0; i < values.size(); ++i) {
    // Going through uint16_t keeps the shift free of sign bits: -2 becomes 0xFFFE, written as FE
    // FF.
    const uint16_t u = static_cast<uint16_t>(values[i]);
    out[2 * i] = static_cast<char>(u & 0xFF);
    out[2 * i + 1] = static_cast<char>(u >> 8);
  }
}

// Both members must see the same bytes in the same order, so output has to go through write() for
// the digest to match the file.
struct HashedFile {
  std::ofstream out;
  Sha256 sha;
  void write(const std::vector<char>& bytes) {
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    sha.update(bytes.data(), bytes.size());
  }
};
}  // namespace

bool write_expanded_weights(const char* path, const std::vector<int32_t>& params,
                            ExpandResult* result, std::string* error) {
  init_factor_layout();
  if (params.size() != static_cast<size_t>(factor_layout().size())) {
    *error = "parameters do not match the factor layout";
    return false;
  }
  // The temporary name lies in the target's directory, so the rename does not cross file systems,
  // and an earlier file at the target stays intact until the new one is complete.
  const std::string temporary = std::string(path) + ".tmp";
  HashedFile file;
  file.out.open(temporary, std::ios::binary);
  if (!file.out) {
    *error = "cannot create " + temporary;
    return false;
  }
  std::vector<int16_t> values(PAIR_TRIANGLE);
  std::vector<char> bytes;
  int64_t clamped = 0;
  // 1. Pair triangles, one king square at a time.
  for (int k = 0; k < 81; ++k) {
    // Row a holds the entries b = 0..a, so a pair is stored once, with the larger feature as the
    // row.
    for (int a = 0; a < PAIR_FEATURES; ++a)
      for (int b = 0; b <= a; ++b)
        values[pair_row_start(a) + b] = clamp16(pair_entry(params.data(), k, a, b), &clamped);
    append_le(bytes, values);
    file.write(bytes);
  }
  // 2. Two-king weights.
  values.assign(static_cast<size_t>(81) * 81 * TWO_KING_FEATURES, 0);
  // The index runs k1, k2, f with f fastest: k1 = 1, k2 = 2 starts at entry 83 *
  // TWO_KING_FEATURES.
  for (int k1 = 0; k1 < 81; ++k1)
    for (int k2 = 0; k2 < 81; ++k2)
      for (int f = 0; f < TWO_KING_FEATURES; ++f)
        values[(static_cast<size_t>(k1) * 81 + k2) * TWO_KING_FEATURES + f] =
            clamp16(two_king_entry(params.data(), k1, k2, f), &clamped);
  append_le(bytes, values);
  file.write(bytes);
  // 3. An empty king-area table.
  bytes.assign(KING_AREA_SECTION_BYTES, 0);
  file.write(bytes);
  // Closing flushes the buffered tail, so the stream is tested only afterwards; a full disk may
  // not show before this.
  file.out.close();
  std::error_code ec;
  if (!file.out) {
    *error = "cannot write " + temporary;
    std::filesystem::remove(temporary, ec);
    return false;
  }
  std::filesystem::rename(temporary, path, ec);
  if (ec) {
    *error = "cannot rename " + temporary + ": " + ec.message();
    std::filesystem::remove(temporary, ec);
    return false;
  }
  result->sha256 = file.sha.hex_digest();
  result->clamped = clamped;
  return true;
}

// Parameters hold 32 times the value, and the integer division drops the remainder: 3231 gives
// 100.
int32_t learned_piece_value(const std::vector<int32_t>& params, int i) {
  return params[static_cast<size_t>(piece_value_factor(i))] / 32;
}

std::string piece_value_text(const std::vector<int32_t>& params) {
  // The reader's key order; slot numbers in PIECE_VALUE_TYPES order.
  static const struct { const char* key; int slot; } KEYS[13] = {
      {"DPawn", 0},    {"DLance", 1},      {"DKnight", 2}, {"DProPawn", 7}, {"DProLance", 8},
      {"DProKnight", 9}, {"DSilver", 3},   {"DProSilver", 10}, {"DGold", 4}, {"DBishop", 5},
      {"DRook", 6},    {"DDragon", 12},    {"DHorse", 11}};
  std::string text = "// Learned piece values in material points (muravo-tools expand-weights)\n";
  for (const auto& k : KEYS)
    text += std::string("#define ") + k.key + " " + std::to_string(learned_piece_value(params, k.slot)) + "\n";
  return text;
}
