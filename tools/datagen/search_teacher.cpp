#include "tools/datagen/search_teacher.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <exception>
#include <vector>

#include "movegen/geometry.h"
#include "movegen/legal.h"
#include "osl/checkmate/dualDfpn.h"
#include "osl/eval/openMidEndingEval.h"
#include "osl/numEffectState.h"
#include "osl/oslConfig.h"
#include "osl/search/alphaBeta2.h"
#include "osl/search/moveWithComment.h"
#include "osl/search/searchRecorder.h"
#include "osl/search/simpleHashTable.h"
#include "position/keys.h"
#include "position/piece.h"
#include "position/sfen.h"
#include "search/clock.h"
#include "search/control.h"
#include "standard_search/searcher.h"
#include "standard_search/transposition_table.h"
#include "tools/datagen/labeller.h"
#include "tools/datagen/osl_game.h"
#include "tools/datagen/osl_sfen.h"
#include "tools/datagen/selfplay_game.h"

namespace {
using OslSearch = osl::search::AlphaBeta2<osl::eval::ml::OpenMidEndingEval>;

// libosl's depth limit counts realization probability: an ordinary move costs
// about 200, a likely one (a capture, a killer) less. Iterations start at 400 and
// deepen by 100, libosl's own step, so that a node budget is used in fine steps.
constexpr int kOslLimitPerPly = 200;
constexpr int kOslInitialLimit = 400;
constexpr int kOslStep = 100;
// With a node budget the depth limit only bounds a search that the budget
// would let run on (a position with few moves): 20 ordinary plies.
constexpr int kOslNodesModeLimit = 20 * kOslLimitPerPly;
// Positions the table holds before it refuses more; a search of 20,000 nodes
// records far fewer (quiescence nodes are not recorded).
constexpr size_t kOslTableCapacity = 1000000;
constexpr int kOslRecordLimit = 0;

// The engine's table for one position's search: four slots for every node the
// search may visit, so that it is seldom a quarter full, and no larger, since it
// is emptied before every position (emptying 16 MB takes longer than a depth-4
// search). A depth-D search visits about 900 x 1.7^(D - 4) nodes (879 at depth 4,
// 2,540 at depth 6, with the learned weights).
size_t own_table_megabytes(const TeacherOptions& o) {
  const double nodes = o.nodes > 0 ? static_cast<double>(o.nodes) : 900 * std::pow(1.7, o.depth - 4);
  constexpr double kSlotBytes = 16, kSlotsPerNode = 4;
  return static_cast<size_t>(std::clamp(std::ceil(nodes * kSlotsPerNode * kSlotBytes / (1 << 20)), 1.0, 256.0));
}

TeacherLabel mated_label(int side) {
  TeacherLabel t;
  t.label = side == BLACK ? -kMateLabel : kMateLabel;
  t.source = LabelSource::MATED;
  return t;
}

class OslSearchTeacher : public SearchTeacher {
 public:
  explicit OslSearchTeacher(const TeacherOptions& o) : options_(o) {}

  TeacherLabel label(const LabelledPositionRecord& r) override {
    TeacherLabel kept;
    kept.label = r.label;
    kept.source = LabelSource::KEPT;
    osl::NumEffectState state;
    std::string error;
    if (!osl_state_from_sfen(to_sfen(r.position, r.side), &state, &error)) return kept;
    // libosl reports its faults only by throwing.
    try {
      if (osl_legal_moves(state).empty()) return mated_label(r.side);
      // Fresh table and mate memory for every position: see the header.
      osl::search::SimpleHashTable table(kOslTableCapacity, kOslRecordLimit, 0);
      osl::checkmate::DualDfpn checkmate;
      osl::search::CountRecorder recorder;
      OslSearch search(state, checkmate, &table, recorder);
      const int limit = options_.depth > 0 ? options_.depth * kOslLimitPerPly : kOslNodesModeLimit;
      // libosl's own budget: it starts no iteration that it expects to take its
      // full-width nodes (quiescence and mate searches not counted) past the
      // budget. It is tested between iterations only, so no search depends on
      // the clock (libosl's hard limit is tested at moments the clock sets).
      const size_t node_limit = options_.nodes > 0 ? static_cast<size_t>(options_.nodes) : SIZE_MAX;
      osl::search::MoveWithComment result;
      search.computeBestMoveIteratively(limit, kOslStep, std::min(kOslInitialLimit, limit), node_limit,
                                        osl::search::TimeAssigned(), &result);
      // The last whole iteration's value in libosl's units, converted as the
      // labeller converts its own; result.value holds it already scaled and cut
      // to whole centipawns.
      const osl::search::AlphaBeta2SharedRoot root = search.sharedRootInfo();
      const std::vector<int>& values = root.root_values_for_iteration;
      TeacherLabel t;
      t.label = values.empty() ? std::clamp(result.value, -kMateLabel, kMateLabel) : centipawns_from_osl(values.back());
      t.nodes = recorder.allNodeCount();
      return t;
    } catch (const std::exception&) {
      return kept;
    }
  }

 private:
  TeacherOptions options_;
};

// A search's score as far as one is known: that of the last iteration that reached it.
int shown_score(const RootMove& rm) {
  if (rm.score != -VALUE_INFINITE) return rm.score;
  return rm.previous_score != -VALUE_INFINITE ? rm.previous_score : 0;
}

class OwnSearchTeacher : public SearchTeacher {
 public:
  explicit OwnSearchTeacher(const TeacherOptions& o) : options_(o) {
    table_.resize(own_table_megabytes(o));
    shared_.table = &table_;
    shared_.silent = true;
    shared_.threads = 1;
    searcher_ = std::make_unique<Searcher>(0, shared_);
  }

  TeacherLabel label(const LabelledPositionRecord& r) override {
    SearchJob job;
    Move list[MAX_MOVES];
    const int n = generate_legal_moves(r.side, r.position, list);
    if (n == 0) return mated_label(r.side);
    job.root_moves.assign(list, list + n);
    job.root = r.position;
    job.side = r.side;
    job.game_ply = r.ply;
    if (options_.depth > 0) job.max_depth = std::min(options_.depth, job.max_depth);
    // Fresh state for every position: see the header.
    table_.clear();
    table_.new_search();
    searcher_->clear();
    shared_.pawn = std::max(piece_value[FU], 30);
    shared_.stop.store(false, std::memory_order_relaxed);
    shared_.best_move_changes = 0;
    searcher_->run(job);
    TeacherLabel t;
    t.label = label_from_own_score(shown_score(searcher_->root_moves()[0]), shared_.pawn, r.side);
    t.nodes = shared_.total_nodes();
    return t;
  }

 private:
  TeacherOptions options_;
  TranspositionTable table_;
  SearchShared shared_;
  std::unique_ptr<Searcher> searcher_;
};
}  // namespace

bool prepare_teacher(const TeacherOptions& o, std::string* error) {
  if (o.kind == TeacherKind::OSL_SEARCH) {
    // Reading the records needs the engine's geometry and keys.
    init_geometry();
    generate_hash_keys(DEFAULT_KEY_SEED);
    if (!Labeller::load_weights(error)) return false;
    // One search, one thread: parallel search would make labels depend on timing.
    osl::OslConfig::setNumCPUs(1);
    return true;
  }
  if (!prepare_selfplay_engine(o.weights, "", error)) return false;
  // The limits every search of the process runs under, read by the searchers' polls:
  // no clock, and the node budget (counted per search, each has its own counters).
  search_control.stop = 0;
  search_control.time_limit_ms = INT32_MAX;
  search_control.iteration_time_limit_ms = INT32_MAX;
  search_control.start_tick = static_cast<int32_t>(tick_count());
  search_control.node_limit = o.depth > 0 ? 0 : static_cast<int32_t>(std::min<int64_t>(o.nodes, INT32_MAX));
  return true;
}

std::unique_ptr<SearchTeacher> make_teacher(const TeacherOptions& o) {
  if (o.kind == TeacherKind::OSL_SEARCH) return std::make_unique<OslSearchTeacher>(o);
  return std::make_unique<OwnSearchTeacher>(o);
}

int label_from_own_score(int score, int pawn, int side) {
  int cp;
  if (score >= VALUE_MATE_IN_MAX) {
    cp = kMateLabel;
  } else if (score <= VALUE_MATED_IN_MAX) {
    cp = -kMateLabel;
  } else {
    const double rounded = std::round(score * 100.0 / std::max(pawn, 1));
    cp = static_cast<int>(std::clamp(rounded, -static_cast<double>(kMateLabel), static_cast<double>(kMateLabel)));
  }
  return side == BLACK ? cp : -cp;
}
