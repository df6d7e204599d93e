// SkillLevel: a weaker standard-mode player for people to play against. Below the
// top level the search stops at a node budget that shrinks with the level, looks
// at a few best lines, and the move is drawn among them with a random allowance
// that grows as the level falls: the engine overlooks things and prefers a nearly
// as good move now and then, as a weaker player does, rather than blundering at
// random. A mate it sees is always played.
#pragma once
#include <cstdint>
#include <random>
#include <vector>

#include "position/position.h"
#include "standard_search/search_pool.h"
#include "standard_search/searcher.h"

constexpr int32_t MAX_SKILL_LEVEL = 20;  // full strength: no limit at all

struct SkillLimits {
  uint64_t nodes;     // the search stops here
  int lines;          // best lines searched and drawn among
  int32_t margin_cp;  // the most a drawn line's random allowance can make up
};

// The limits of `level` (0 .. MAX_SKILL_LEVEL - 1).
SkillLimits skill_limits(int32_t level);

// The index in `lines` (the search's root moves, best first) of the move to play at
// `level`: a mate for the mover stays first; otherwise each of the first
// limits.lines lines with a score gets a uniform allowance in 0..margin_cp (in
// score units of a pawn worth `pawn`), and the highest score plus allowance wins.
size_t skill_choice(const std::vector<RootMove>& lines, int32_t level, int pawn, std::mt19937_64& random);

// Sets `job` and the search's node limit to the level's budget: at least its lines,
// and no more nodes than the level's (nor than a "go nodes" asked for).
void limit_search_to_skill(int32_t level, SearchJob* job);

// After the search limited so: the move of `level` for `side` in `root` among the
// search pool's lines, in outcome's best and ponder (the score stays the best
// line's, the engine's view of the game). A mate at once is always played. When
// the move is not the best line's, an "info" line for the line played follows.
void choose_skill_move(int32_t level, int side, const Position& root, SearchOutcome* outcome);

// The random source of the games played below full strength: seeded once per
// process from the system, so that games differ.
std::mt19937_64& skill_random();
