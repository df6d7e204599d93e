/*
 * Tallies distinct moves and their hits in parallel arrays searched linearly; only the first
 * root_candidate_count entries are live.
 */
#include "search/root_moves.h"

Move root_candidates[MAX_ROOT_CANDIDATES];
int32_t root_candidate_hits[MAX_ROOT_CANDIDATES];
int32_t root_candidate_count = 0;

void clear_root_candidates() {
  root_candidate_count = 0;
  for (int k = 0; k < MAX_ROOT_CANDIDATES; ++k) {
    root_candidate_hits[k] = 0;
    root_candidates[k].from = MOVE_NONE;
  }
}

void record_root_candidate(const Move& m) {
  for (int k = 0; k < root_candidate_count; ++k) {
    if (same_move(root_candidates[k], m)) {
      ++root_candidate_hits[k];
      return;
    }
  }
  // Checked after the scan, so a full table still counts repeats of its moves.
  if (root_candidate_count >= MAX_ROOT_CANDIDATES) return;
  root_candidates[root_candidate_count] = m;
  root_candidate_hits[root_candidate_count] = 1;
  ++root_candidate_count;
}

int32_t root_candidate_bonus(const Move& m) {
  int32_t bonus = 0;
  // Entries are distinct, so at most one matches: 3 hits give 300, an unrecorded move 0.
  for (int k = 0; k < root_candidate_count; ++k)
    if (same_move(root_candidates[k], m)) bonus += 100 * root_candidate_hits[k];
  return bonus;
}
