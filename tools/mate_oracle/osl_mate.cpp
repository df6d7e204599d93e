#include "tools/mate_oracle/osl_mate.h"

#include <algorithm>
#include <chrono>

#include "osl/checkmate/dualDfpn.h"
#include "osl/checkmate/proofTreeDepthDfpn.h"
#include "osl/hashKey.h"
#include "osl/pathEncoding.h"
#include "osl/usi.h"

namespace {
using Clock = std::chrono::steady_clock;

// The first call's node limit: small enough that short mates cost little time.
constexpr uint64_t kFirstLimit = 1000;
// libosl keeps its node limit in an int.
constexpr uint64_t kMaxCallLimit = 1u << 30;

int64_t ms_since(Clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}
}  // namespace

OslMateResult osl_mate(const osl::NumEffectState& state, const OslMateLimits& limits) {
  const Clock::time_point start = Clock::now();
  osl::DualDfpn dfpn;
  const osl::HashKey key(state);
  const osl::PathEncoding path(state.turn());
  osl::Move best;
  osl::checkmate::ProofDisproof pd;
  uint64_t limit = kFirstLimit;
  for (;;) {
    if (limits.nodes > 0) limit = std::min<uint64_t>(limit, limits.nodes - std::min<uint64_t>(dfpn.totalNodeCount(), limits.nodes));
    if (limit == 0) break;
    pd = dfpn.findProof(static_cast<int>(std::min(limit, kMaxCallLimit)), state, key, path, best);
    if (pd.isFinal()) break;
    const int64_t spent = std::max<int64_t>(ms_since(start), 1);
    const int64_t left = limits.milliseconds - spent;
    if (left <= 0) break;
    // Each call searches about its limit afresh: grow it, but only as far as the
    // measured speed lets the next call end within the budget.
    const double per_ms = static_cast<double>(dfpn.totalNodeCount()) / spent;
    const uint64_t fits = static_cast<uint64_t>(per_ms * left);
    if (fits < kFirstLimit) break;
    limit = std::min(limit * 2, fits);
  }
  OslMateResult r;
  r.nodes = dfpn.totalNodeCount();
  if (pd.isCheckmateSuccess()) {
    r.status = MateStatus::MATE;
    std::vector<osl::Move> pv;
    osl::checkmate::ProofTreeDepthDfpn(dfpn.table(state.turn())).retrievePV(state, true, pv);
    if (pv.empty() && best.isNormal()) pv.push_back(best);
    for (const osl::Move& m : pv) r.line.push_back(osl::usi::show(m));
  } else if (pd.isCheckmateFail()) {
    // A loop at the root too is a disproof: every attack repeats a position.
    r.status = MateStatus::NO_MATE;
  }
  r.milliseconds = ms_since(start);
  return r;
}
