// The standard mode's search reports: one "info" line per line of play.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "position/move.h"
#include "position/move_text.h"
#include "standard_search/values.h"

// "mate N" (plies, negative when the side to move is mated) for a mate within the
// search's reach, else "cp N" in hundredths of a pawn worth `pawn` score units.
inline std::string score_text(int v, int pawn) {
  if (v >= VALUE_MATE_IN_MAX) return "mate " + std::to_string(VALUE_MATE - v);
  if (v <= VALUE_MATED_IN_MAX) return "mate -" + std::to_string(VALUE_MATE + v);
  return "cp " + std::to_string(static_cast<long long>(v) * 100 / (pawn > 0 ? pawn : 100));
}

// "info depth D seldepth S [multipv K] score ... nodes N nps X time T hashfull H pv ..."
// with a newline; `multi_pv` 0 leaves the multipv field out.
inline std::string info_line(int depth, int selective_depth, int multi_pv, int score, int pawn, uint64_t nodes,
                             int64_t elapsed_ms, int hashfull, const std::vector<Move>& pv) {
  const uint64_t nps = nodes * 1000 / static_cast<uint64_t>(elapsed_ms > 0 ? elapsed_ms : 1);
  std::string text = "info depth " + std::to_string(depth) + " seldepth " + std::to_string(selective_depth);
  if (multi_pv > 0) text += " multipv " + std::to_string(multi_pv);
  text += " score " + score_text(score, pawn) + " nodes " + std::to_string(nodes) + " nps " + std::to_string(nps) +
          " time " + std::to_string(elapsed_ms) + " hashfull " + std::to_string(hashfull) + " pv";
  for (const Move& m : pv) text += std::string(" ") + move_to_usi(m);
  return text + "\n";
}
