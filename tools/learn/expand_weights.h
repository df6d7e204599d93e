// From learned factors to the files the engine reads: the full weight file
// (every table entry the sum of its factors) and the piece-value file.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct ExpandResult {
  std::string sha256;   // of the weight file as written
  int64_t clamped = 0;  // entries whose factor sum left the int16 range
};

// Writes the 207,500,632-byte weight file through a temporary file renamed
// into place: pair triangles and two-king weights from the factors, an empty
// king-area table. False with a message on failure.
bool write_expanded_weights(const char* path, const std::vector<int32_t>& params,
                            ExpandResult* result, std::string* error);

// The learned value of piece-value slot i in material points.
int32_t learned_piece_value(const std::vector<int32_t>& params, int i);

// The piece-value file text ("#define DPawn 87" lines) for the learned values.
std::string piece_value_text(const std::vector<int32_t>& params);
