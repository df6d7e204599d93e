/*
 * Answers "go mate" by turning the line into limits, running the solver and writing its result as
 * USI text. answer_go_mate joins the steps for standard output, while go_mate reports through a
 * callback and so can be used without a console. Two cases are answered before a solver is
 * created: a position that cannot arise and one without any check. Each path through go_mate ends
 * with one "checkmate" line.
 */
#include "usi/go_mate.h"

#include <charconv>
#include <cstdio>

#include <vector>

#include "mate/check_moves.h"
#include "mate/evasion_moves.h"
#include "movegen/attacks.h"
#include "position/move_text.h"

namespace {
// Nodes per second come from whole milliseconds: 500 nodes in 20 ms give 25000. At 0 ms the node
// count itself is used, which avoids dividing by zero.
std::string info_line(uint64_t nodes, int64_t ms, int hashfull) {
  const uint64_t nps = ms > 0 ? nodes * 1000 / static_cast<uint64_t>(ms) : nodes;
  return "info time " + std::to_string(ms) + " nodes " + std::to_string(nodes) + " nps " +
         std::to_string(nps) + " hashfull " + std::to_string(hashfull);
}
}  // namespace

// On failure `limits` is left as it was and only `*error` is written.
bool parse_go_mate(std::string_view line, MateLimits* limits, std::string* error) {
  constexpr std::string_view HEAD = "go mate";
  if (!line.starts_with(HEAD)) {
    *error = "not a go mate command";
    return false;
  }
  std::string_view rest = line.substr(HEAD.size());
  while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
  while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\r')) rest.remove_suffix(1);
  if (rest.empty() || rest == "infinite") {
    // A negative time stands for no limit, which is why a negative number typed by the user is
    // refused below and not passed on.
    limits->milliseconds = -1;
    return true;
  }
  int64_t ms = 0;
  auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), ms);
  if (ec != std::errc() || end != rest.data() + rest.size() || ms < 0) {
    *error = "go mate: the time must be milliseconds or infinite, not '" + std::string(rest) + "'";
    return false;
  }
  limits->milliseconds = ms;
  return true;
}

void go_mate(const Position& p, int side, const MateLimits& limits, const std::atomic<bool>* stop,
             const std::function<void(const std::string&)>& out) {
  // With the defender's king already attacked the position cannot arise: nothing to solve.
  if (find_attacker(1 - side, p, p.king_square[1 - side]) != -1) {
    out("info string go mate: the side not to move is in check");
    out("checkmate nomate");
    return;
  }
  // Without a single check there is nothing to search: answer before the table is set up,
  // so a short time limit cannot turn a certain answer into a time-out.
  {
    // `p` is const, so the move generator gets a copy of its own to work on.
    Position work = p;
    std::vector<Move> checks(MATE_MOVES_CAPACITY);
    if (generate_checks(side, work, checks.data()) == 0) {
      out(info_line(0, 0, 0));
      out("checkmate nomate");
      return;
    }
  }
  MateSolver solver;
  // The solver's progress reports go out as info lines while it is still running; the totals
  // follow once it returns.
  const MateResult result = solver.solve(p, side, limits, stop, [&](uint64_t nodes, int64_t ms, int hashfull) {
    out(info_line(nodes, ms, hashfull));
  });
  out(info_line(result.nodes, result.milliseconds, result.hashfull));
  switch (result.status) {
    case MateStatus::MATE: {
      std::string text = "checkmate";
      for (const Move& m : result.line) {
        text += ' ';
        text += move_to_usi(m);
      }
      out(text);
      break;
    }
    case MateStatus::NO_MATE:
      out("checkmate nomate");
      break;
    // The search ended without a proof either way, so neither a mate nor "nomate" may be claimed.
    case MateStatus::UNKNOWN:
      out("checkmate timeout");
      break;
  }
}

void answer_go_mate(std::string_view line, const Position& p, int side, const std::atomic<bool>* stop) {
  auto print = [](const std::string& text) {
    std::printf("%s\n", text.c_str());
    // Sends the line out at once even if stdout is buffered.
    std::fflush(stdout);
  };
  MateLimits limits;
  std::string error;
  if (!parse_go_mate(line, &limits, &error)) {
    print("info string " + error);
    // The command still gets its closing "checkmate" line, so a front end waiting for one is not
    // left hanging.
    print("checkmate timeout");
    return;
  }
  go_mate(p, side, limits, stop, print);
}
