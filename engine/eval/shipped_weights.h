// A folder as shipped holds the compact learned weights (learned-weights.mrw,
// about a megabyte) instead of the 207 MB weight file made from them: the
// engine makes the weight file and the piece-value file beside it on its first
// start, and again when the compact file has changed (a new version unpacked
// over an old folder). A stamp file beside the weight file records which
// compact file it was made from; checking it reads one megabyte, not 207.
#pragma once
#include <string>

// Name of the compact weight file in the weight file's folder.
constexpr const char* COMPACT_WEIGHT_FILE = "learned-weights.mrw";

// Whether loading may make the weight file, and who is told.
enum class WeightMaking {
  NEVER,     // the weight file as it stands (tools, tests)
  QUIET,     // made when due, messages on stderr only (the benchmark's output stays its own)
  TELL_GUI,  // made when due, messages on stderr and as "info string" lines
};

enum class ShippedWeights {
  NONE,       // no usable compact file: the weight file is used as it stands
  CURRENT,    // the weight file was made from the compact file as it is
  WRITTEN,    // both files were made now and written, their tables installed
  IN_MEMORY,  // made now but not written (the folder cannot be written): the
              // tables and the learned piece values are installed from memory
};

// The stamp that records `compact` (the bytes of the compact file) in the weight file's folder.
std::string weight_stamp_text(const std::string& compact);

// Makes `weight_path` and the piece-value file param.h_ beside it from the
// compact file beside it when the weight file is missing, or when it was made
// from a compact file (the stamp `weight_path`.stamp exists) and the stamp does
// not match the compact file, the weight file is not whole or param.h_ is
// missing. A weight file without a stamp is someone's own and is left alone. The files
// are written through temporary files renamed into place, so that engines
// starting together each see whole files; the stamp is written last.
// `making` must not be NEVER. Pre: no search is running.
ShippedWeights make_shipped_weights(const std::string& weight_path, WeightMaking making);
