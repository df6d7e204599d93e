// The game-stage and side-to-move terms of the standard mode's evaluation.
//
// The learned tables do not depend on who is to move or how far the game has
// gone, while piece values do drift from opening to ending. These terms add
// that, with a few parameters of their own. The weight file has no room for
// them and the tournament modes must play as they always did, so they come
// from a small text file beside the weight file (STAGE_FILE), read by the
// standard mode alone; without it they are zero.
//
// Stage s = min(progress, STAGE_FULL) / STAGE_FULL, where progress counts
// what a game gathers as it goes on: pieces in either hand and non-pawn pieces
// standing in the enemy camp (stage_progress). Terms, in 1/32 material points:
//   side to move  tempo + tempo_late x s, for the side to move
//   late values   late[i] x s per piece of kind i (PIECE_VALUE_TYPES order),
//                 board and hand, as the piece values count them
#pragma once
#include <cstdint>
#include <string>

#include "position/position.h"

constexpr const char* STAGE_FILE = "stage.txt";
constexpr int STAGE_KINDS = 13;  // the piece-value kinds: FU KY KE GI KI KA HI TO NY NK NG UM RY
constexpr int STAGE_FULL = 32;   // progress at which the stage is 1 (a power of two: see the trainer)
constexpr int32_t STAGE_VALUE_LIMIT = 100000;  // |parameter| in the file, in 1/32 material points

struct StageTerms {
  int32_t tempo = 0, tempo_late = 0;
  int32_t late[STAGE_KINDS] = {};
  bool any() const;
};

// 0..STAGE_FULL.
int stage_progress(const Position& p);

// The terms as the evaluation sums them: a late value per signed piece code.
struct StageTable {
  int32_t tempo = 0, tempo_late = 0;
  ByPieceCode<int32_t> late_by_code{};  // late[kind] for BLACK's pieces, -late[kind] for WHITE's
  int32_t late_in_hand[7] = {};         // by hand index FU..HI
  StageTable() = default;
  explicit StageTable(const StageTerms& t);
};

// The terms from `side`'s point of view (side to move), in 1/32 material points.
int32_t stage_value(const StageTable& t, int side, const Position& p);
int32_t stage_value(const StageTerms& t, int side, const Position& p);

// The text of a stage file and its reading. Every key once, in any order:
// "tempo", "tempo-late" and "late-XX" for the 13 kinds (XX as in
// PIECE_VALUE_TYPES' comment), each with an integer within STAGE_VALUE_LIMIT;
// blank lines and lines from '#' on are skipped. False, with the reason and
// *out untouched, for anything else.
std::string stage_text(const StageTerms& t);
bool parse_stage_text(const std::string& text, StageTerms* out, std::string* error);

// The terms the standard search adds: zero until load_stage_file sets them.
extern StageTable stage_table;
extern bool stage_terms_active;  // any term non-zero

// The first time only, reads `path` into stage_table. A missing file leaves
// the terms zero and says nothing; an unreadable or malformed one is named on
// stderr (and on an "info string" line when `tell_gui`) and leaves them zero.
// Terms made in memory (below) are taken instead of any file.
void load_stage_file(const char* path, bool tell_gui);

// The terms of compact weights expanded in memory because their folder could
// not be written (the stage file there, if any, is not theirs), for
// load_stage_file to take.
void use_stage_terms_made(const StageTerms& t);
