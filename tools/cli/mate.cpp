// muravo-tools mate [--nodes N] [--ms MS] [--hash MB] [--keys FILE] (--sfen SFEN | --file FILE | MOVE ...)
// Solves whether the side to move mates by checks alone, with the df-pn solver.
// One position (an SFEN, or the start position after USI moves): "mate N", "nomate" or
// "unknown", the line, and the figures. --file: one position per line ("sfen ...", a bare
// SFEN, or "startpos [moves ...]"; "#" starts a comment, and "# mate N" after a position
// names its known length), a result line per position, then the totals by known length.
// Every line found is replayed with the legality code; a faulty one fails the run.
#include <charconv>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "mate/dfpn.h"
#include "mate/line_check.h"
#include "movegen/geometry.h"
#include "position/move_text.h"
#include "position/sfen.h"
#include "tools/cli/commands.h"
#include "tools/cli/game_files.h"
#include "tools/mate_batch/batch_report.h"
#include "tools/mate_batch/batch_run.h"
#include "tools/mate_batch/position_file.h"

namespace {
int usage_error(const char* message) {
  std::fprintf(stderr,
               "mate: %s\nusage: mate [--nodes N] [--ms MS] [--hash MB] [--keys FILE] "
               "(--sfen SFEN | --file FILE | MOVE ...)\n",
               message);
  return 2;
}

template <class T>
bool parse_number(std::string_view text, T* out) {
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), *out);
  return ec == std::errc() && end == text.data() + text.size() && *out >= 0;
}

std::string line_text(const std::vector<Move>& line) {
  std::string text;
  for (const Move& m : line) {
    if (!text.empty()) text += ' ';
    text += move_to_usi(m);
  }
  return text;
}

int solve_one(const Position& p, int side, const MateLimits& limits) {
  MateSolver solver;
  const MateResult r = solver.solve(p, side, limits);
  if (r.status == MateStatus::MATE) {
    std::printf("mate %zu\nline %s\n", r.line.size(), line_text(r.line).c_str());
    if (const std::string fault = mate_line_fault(p, side, r.line); !fault.empty()) {
      std::printf("bad line: %s\n", fault.c_str());
      return 1;
    }
  }
  else
    std::printf("%s\n", mate_status_text(r.status));
  std::printf("nodes %llu time %lld ms nps %.0f hashfull %d\n", static_cast<unsigned long long>(r.nodes),
              static_cast<long long>(r.milliseconds), nodes_per_second(r.nodes, r.milliseconds), r.hashfull);
  return 0;
}

int solve_file(const char* path, const MateLimits& limits) {
  MateSolver solver;
  return run_mate_batch(path, [&](const Position& p, int side, int number, bool* fault) {
    const MateResult r = solver.solve(p, side, limits);
    if (r.status == MateStatus::MATE) {
      if (const std::string why = mate_line_fault(p, side, r.line); !why.empty()) {
        std::printf("%d\tbad line: %s\n", number, why.c_str());
        *fault = true;
      }
    }
    return MateRow{number, r.status, static_cast<int>(r.line.size()), -1, r.nodes, r.milliseconds, line_text(r.line)};
  });
}
}  // namespace

int tool_mate(int argc, char** argv) {
  MateLimits limits;
  const char* keys_path = nullptr;
  const char* sfen = nullptr;
  const char* file = nullptr;
  std::vector<std::string_view> moves;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    const bool valued = arg == "--nodes" || arg == "--ms" || arg == "--hash" || arg == "--keys" ||
                        arg == "--sfen" || arg == "--file";
    if (!valued) {
      if (arg.starts_with("--")) return usage_error("unknown option");
      moves.push_back(arg);
      continue;
    }
    if (i + 1 >= argc) return usage_error("option needs a value");
    const std::string_view value = argv[++i];
    bool ok = true;
    if (arg == "--nodes") ok = parse_number(value, &limits.nodes);
    if (arg == "--ms") ok = parse_number(value, &limits.milliseconds);
    if (arg == "--hash") ok = parse_number(value, &limits.hash_mb) && limits.hash_mb >= 1 && limits.hash_mb <= 65536;
    if (arg == "--keys") keys_path = argv[i];
    if (arg == "--sfen") sfen = argv[i];
    if (arg == "--file") file = argv[i];
    if (!ok) return usage_error("--nodes, --ms and --hash take a number (--hash: 1..65536 MB)");
  }
  if ((sfen != nullptr) + (file != nullptr) + !moves.empty() > 1)
    return usage_error("give one of --sfen, --file or moves");

  init_geometry();
  if (!use_keys(keys_path)) return 2;
  if (file != nullptr) return solve_file(file, limits);
  Position p;
  int side = BLACK;
  std::string error;
  const bool ok = sfen != nullptr ? parse_sfen(sfen, p, &side, &error) : replay_moves(moves, &p, &side, &error);
  if (!ok) {
    std::fprintf(stderr, "mate: %s\n", error.c_str());
    return 2;
  }
  return solve_one(p, side, limits);
}
