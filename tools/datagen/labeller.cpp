#include "tools/datagen/labeller.h"

#include <cmath>
#include <fstream>

#include "osl/checkmate/dualDfpn.h"
#include "osl/eval/openMidEndingEval.h"
#include "osl/numEffectState.h"
#include "osl/oslConfig.h"
#include "osl/search/quiescenceSearch2.h"
#include "osl/search/searchState2.h"
#include "osl/search/simpleHashTable.h"

namespace {
using QSearch = osl::search::QuiescenceSearch2<osl::eval::ml::OpenMidEndingEval>;
constexpr int kDepth = 4;
constexpr size_t kTableCapacity = 1000000;
constexpr double kPawnValue = 21760.0;
}  // namespace

struct Labeller::Impl {
  osl::search::SimpleHashTable table{kTableCapacity, -1};
  // Holds what the mate searches of the game found; renewed with the table so
  // that a game's labels never depend on the games searched before it.
  std::unique_ptr<osl::checkmate::DualDfpn> checkmate = std::make_unique<osl::checkmate::DualDfpn>();
};

Labeller::Labeller() : impl_(std::make_unique<Impl>()) {}
Labeller::~Labeller() = default;

const char* Labeller::weights_path() { return "/usr/share/gpsshogi-data/data/eval.bin"; }

bool Labeller::load_weights(std::string* error) {
  if (!std::ifstream(weights_path(), std::ios::binary)) {
    *error = std::string("cannot read libosl evaluation weights ") + weights_path() +
             " (package gpsshogi-data)";
    return false;
  }
  // Fills libosl's own tables (board geometry, progress) and loads its default
  // weights, which are the file above.
  osl::OslConfig::setUp();
  if (!osl::eval::ml::OpenMidEndingEval::setUp(weights_path())) {
    *error = std::string("cannot load libosl evaluation weights ") + weights_path();
    return false;
  }
  return true;
}

void Labeller::new_game() {
  impl_->table.clear();
  impl_->checkmate = std::make_unique<osl::checkmate::DualDfpn>();
}

int Labeller::raw_value(const osl::NumEffectState& state) {
  osl::search::SearchState2Core core(state, *impl_->checkmate);
  QSearch search(core, impl_->table);
  osl::eval::ml::OpenMidEndingEval eval(state);
  return search.search(state.turn(), eval, osl::Move::PASS(osl::alt(state.turn())), kDepth);
}

int Labeller::label(const osl::NumEffectState& state) { return centipawns_from_osl(raw_value(state)); }

int centipawns_from_osl(int value) {
  const double cp = std::round(value * 100.0 / kPawnValue);
  if (cp >= kMateLabel) return kMateLabel;
  if (cp <= -kMateLabel) return -kMateLabel;
  return static_cast<int>(cp);
}
