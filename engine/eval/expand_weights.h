// From learned factors (eval/compact_weights.h) to what the engine reads: the
// full tables (every entry the sum of its factors) and the piece values.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "eval/stage.h"

// Installs a new owned block (eval/weight_image.h) holding the pair triangles
// and two-king weights made from `params` and an empty king-area table, as
// loading the weight file written from them would; derived tables are left to
// the caller. Returns the number of entries whose factor sum left the int16
// range (they are clamped). `params` must match the factor layout.
int64_t install_expanded_weights(const std::vector<int32_t>& params);

// The learned value of piece-value slot i in material points.
int32_t learned_piece_value(const std::vector<int32_t>& params, int i);

// The piece-value file text ("#define DPawn 87" lines) for the learned values.
std::string piece_value_text(const std::vector<int32_t>& params);

// Sets the learned piece values, as reading piece_value_text from param.h_ does.
void apply_learned_piece_values(const std::vector<int32_t>& params);

// The learned stage and side-to-move terms (eval/stage.h); all zero for weights
// without them, which need no stage file.
StageTerms learned_stage_terms(const std::vector<int32_t>& params);
