// Per-ply search state shared by the main and the quiescence search, indexed
// by the distance from the root. A node at ply p reads record p's evaluation
// state (that of its parent's position) and fills record p + 1's with its own;
// the root fills record 1 itself.
#pragma once
#include <cstdint>

#include "eval/incremental.h"
#include "movegen/attack_map.h"
#include "position/move.h"
#include "position/position.h"

constexpr int MAX_PLY = 48;           // capacity of the ply records and the pv table
constexpr int KEY_HISTORY_SIZE = 64;  // capacity of the key history
constexpr int PV_ROW_SLOTS = 49;      // slots per pv table row
constexpr int PV_LINE_LENGTH = 32;    // slots 0..31 of a row are ever filled

// Full-width nodes write per-ply state up to ply + 2, so the last ply that
// may make moves is MAX_PLY - 3; a node at SEARCH_HORIZON_PLY or beyond is
// handed to the quiescence search, which only evaluates there (ply > 32).
constexpr int SEARCH_HORIZON_PLY = MAX_PLY - 2;

struct PlyRecord {
  Position position;    // the position when the ply began its moves
  Move current_move;    // the move being searched
  Move killers[2];      // the first (latest) and the second killer (search/killers.h)
  int8_t in_check;      // 1 when the side to move is in check
  EvalState eval;       // evaluation state of the position at ply - 1
  AttackMap enemy_attacks;  // the opponent's attacks where the moves were scored
  Move moves[MAX_MOVES];
};
