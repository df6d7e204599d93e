// Loading the evaluation's data: the weight file, the tables derived from it and
// the optional piece values, in the order the evaluation needs them.
#pragma once

#include "eval/shipped_weights.h"

// The first time only, loads the weight file at `path` (exactly WEIGHT_FILE_BYTES
// are used) and applies param.h_ beside it; later calls change nothing. Unless
// `making` is NEVER, the weight file and param.h_ are first made from the compact
// file beside them when due (eval/shipped_weights.h). Returns false, with a
// message on stderr, eval_loaded left at 0 and the tables unchanged, when the file
// is missing, unreadable or short; callers then exit non-zero.
bool load_evaluation(const char* path, WeightMaking making = WeightMaking::NEVER);

// Installs a new owned block with every weight zero, as loading a zero weight
// file would: derived tables and king-area boxes set, eval_loaded set.
void install_zero_weights();
