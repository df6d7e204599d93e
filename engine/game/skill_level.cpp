#include "game/skill_level.h"

#include <algorithm>
#include <cmath>

#include "mate/mate_in_one.h"
#include "movegen/attacks.h"
#include "position/piece.h"
#include "search/control.h"
#include "standard_search/values.h"

SkillLimits skill_limits(int32_t level) {
  level = std::clamp<int32_t>(level, 0, MAX_SKILL_LEVEL - 1);
  SkillLimits limits;
  // Twice the nodes every 2.5 levels, from about a first iteration of all lines at
  // level 0 to what a 200 ms move searches at level 19.
  limits.nodes = static_cast<uint64_t>(std::lround(300.0 * std::exp2(level / 2.5)));
  limits.lines = 4;
  // From 10 cp at level 19, faster as the level falls: the lowest levels give away a
  // piece now and then, as beginners do.
  const int32_t below = MAX_SKILL_LEVEL - 1 - level;
  limits.margin_cp = 10 + 12 * below + below * below;
  return limits;
}

size_t skill_choice(const std::vector<RootMove>& lines, int32_t level, int pawn, std::mt19937_64& random) {
  if (lines.empty() || lines[0].score >= VALUE_MATE_IN_MAX) return 0;
  const SkillLimits limits = skill_limits(level);
  const int margin = static_cast<int>(int64_t{limits.margin_cp} * std::max(pawn, 1) / 100);
  std::uniform_int_distribution<int> allowance(0, margin);
  const size_t count = std::min(lines.size(), static_cast<size_t>(limits.lines));
  size_t chosen = 0;
  int64_t chosen_value = INT64_MIN;
  for (size_t k = 0; k < count; ++k) {
    // A line cut before its first score was never looked at.
    if (lines[k].score == -VALUE_INFINITE) continue;
    const int64_t value = int64_t{lines[k].score} + allowance(random);
    if (value > chosen_value) {
      chosen_value = value;
      chosen = k;
    }
  }
  return chosen;
}

void limit_search_to_skill(int32_t level, SearchJob* job) {
  const SkillLimits limits = skill_limits(level);
  job->multi_pv = std::max(job->multi_pv, limits.lines);
  const uint64_t asked = search_control.node_limit > 0 ? static_cast<uint64_t>(search_control.node_limit) : UINT64_MAX;
  search_control.node_limit = static_cast<int32_t>(std::min(limits.nodes, asked));
  // The budget is kept to a few percent, small as it is.
  job->poll_nodes = std::clamp<uint64_t>(static_cast<uint64_t>(search_control.node_limit) / 16, 16, job->poll_nodes);
}

void choose_skill_move(int32_t level, int side, const Position& root, SearchOutcome* outcome) {
  const std::vector<RootMove>& lines = search_pool.lines();
  if (lines.empty()) return;
  Position board = root;
  Move mate;
  const bool in_check = find_attacker(side, board, board.king_square[side]) != -1;
  if (!in_check && mate_in_one(side, board, &mate)) {
    if (same_move(mate, outcome->best)) return;
    outcome->best = mate;
    outcome->ponder = Move{};
    return;
  }
  const int pawn = std::max(piece_value[FU], 30);
  const RootMove& line = lines[skill_choice(lines, level, pawn, skill_random())];
  if (same_move(line.move, outcome->best)) return;
  outcome->best = line.move;
  outcome->ponder = line.pv.size() > 1 ? line.pv[1] : Move{};
  search_pool.print_line(line, line.depth);
}

std::mt19937_64& skill_random() {
  static std::mt19937_64 random{std::random_device{}()};
  return random;
}
