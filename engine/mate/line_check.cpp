/*
 * Replays the line on a copy of the start position, testing each move before making it, and stops
 * at the first fault.
 */
#include "mate/line_check.h"

#include "movegen/attacks.h"
#include "movegen/legal.h"
#include "position/make_move.h"
#include "position/move_text.h"

std::string mate_line_fault(const Position& start, int side, const std::vector<Move>& line) {
  if (line.empty() || line.size() % 2 == 0) return "a mate line has an odd number of moves";
  Position p = start;
  int mover = side;
  for (size_t i = 0; i < line.size(); ++i) {
    const std::string text = move_to_usi(line[i]);
    if (!is_legal_by_rules(mover, p, line[i])) return "move " + std::to_string(i + 1) + " " + text + " is illegal";
    make_move(mover, p, line[i]);
    const bool check = find_attacker(1 - mover, p, p.king_square[1 - mover]) != -1;
    if (mover == side && !check) return "attacker move " + text + " gives no check";
    mover = 1 - mover;
  }
  // After an odd number of moves mover is the defender, whom the loop has found in check.
  Move answers[MAX_MOVES];
  if (generate_legal_moves(mover, p, answers) != 0) return "the defender still has a legal move at the end";
  // A drop's from is minus its piece type, so -FU is a dropped pawn.
  if (line.back().from == -FU) return "the line ends in a pawn-drop mate";
  return "";
}
