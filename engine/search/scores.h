// Special scores of the searches. Ordinary scores are evaluation units / 32,
// from the side to move's point of view.
#pragma once
#include <cstdint>

constexpr int32_t ABORT_SCORE = -999999;         // the search was aborted: no meaning
constexpr int32_t REPETITION_VALUE = 12345;      // repetition / hand dominance magnitude
constexpr int32_t KING_LOST_SCORE = -88888;      // the side to move has lost its king
constexpr int32_t KING_CAPTURE_SCORE = 888888;   // a generated move captures the enemy king
constexpr int32_t MATED_BASE = 888890;           // ply - MATED_BASE: mated at this ply
constexpr int32_t MATE_CEILING = 888889;         // MATE_CEILING - ply: best score at this ply
constexpr int32_t NO_MOVE_SCORE = -888887;       // no move could be generated
constexpr int32_t PAWN_DROP_MATE_SCORE = 999999; // mated by a pawn drop: the dropper loses
constexpr int32_t QSEARCH_MATED_SCORE = -888889; // quiescence: in check without evasion
constexpr int32_t INFINITE_SCORE = 99999999;     // the root window and "no result yet"
