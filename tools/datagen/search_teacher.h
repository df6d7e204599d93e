// Labels of single positions by a deeper search than the labeller's quiescence:
// libosl's alpha-beta search over gpsshogi-data's evaluation, or the engine's own
// standard-mode search over the weights it was given.
//
// Every position is searched with fresh state (empty tables, no history), so a
// label depends only on the position, the side to move and the limits: the same
// record gets the same label in any thread, in any slice, in any order.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "tools/learn/packed_position.h"

enum class TeacherKind { OSL_SEARCH, OWN_SEARCH };

struct TeacherOptions {
  TeacherKind kind = TeacherKind::OSL_SEARCH;
  // Exactly one of the two is above zero.
  int depth = 0;      // plies (libosl: depth limit depth * 200 of its realization-probability units)
  int64_t nodes = 0;  // node budget of one search
  std::string weights;  // own-search: expanded fv.bin (param.h_ beside it is read too)
};

enum class LabelSource : uint8_t {
  SEARCHED,  // the search's value
  MATED,     // no legal move: lost for the side to move, no search
  KEPT,      // libosl could not take the position: the old label stays
};

struct TeacherLabel {
  int label = 0;  // centipawns, BLACK's view, within +-kMateLabel
  LabelSource source = LabelSource::SEARCHED;
  uint64_t nodes = 0;  // searched for this label
};

class SearchTeacher {
 public:
  virtual ~SearchTeacher() = default;
  virtual TeacherLabel label(const LabelledPositionRecord& r) = 0;
};

// Loads what the teacher of `o` needs, once per process, before any teacher is
// made: libosl's tables and weights, or the engine's geometry, keys and weights.
// False with the reason when a file is missing or unusable.
bool prepare_teacher(const TeacherOptions& o, std::string* error);

// One teacher per thread: teachers share nothing that changes while they search.
std::unique_ptr<SearchTeacher> make_teacher(const TeacherOptions& o);

// A score of the engine's search (side to move's view, `pawn` units a pawn) as a
// label: centipawns rounded, BLACK's view, mates and beyond at +-kMateLabel.
int label_from_own_score(int score, int pawn, int side);
