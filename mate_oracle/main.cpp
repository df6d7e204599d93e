// muravo-mate-oracle [--ms MS] [--nodes N] --file FILE
// Solves a file of mate positions with libosl's checkmate search and prints the same
// result lines and totals as "muravo-tools mate --file", so that the two can be compared.
#include <charconv>
#include <cstdio>
#include <string>
#include <string_view>

#include "datagen/osl_sfen.h"
#include "files/whole_file.h"
#include "mate_batch/batch_report.h"
#include "mate_batch/position_file.h"
#include "mate_oracle/osl_mate.h"
#include "movegen/geometry.h"
#include "osl/numEffectState.h"
#include "osl/oslConfig.h"
#include "position/sfen.h"

namespace {
// Returns the exit status for main to pass on: 2 for bad usage, the same as for an unreadable
// file.
int usage_error(const char* message) {
  std::fprintf(stderr, "muravo-mate-oracle: %s\nusage: muravo-mate-oracle [--ms MS] [--nodes N] --file FILE\n",
               message);
  return 2;
}

// Whole-text number in [1, max]; false otherwise.
template <class T>
bool parse_positive(std::string_view text, T max, T* out) {
  T value{};
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Comparing end with the end of the text rejects trailing characters, as in "12x", and ec
  // catches overflow and empty text. For a signed T, "-5" parses and fails the test against 1; for
  // an unsigned T the minus sign is already a parse error. *out keeps its old value on failure.
  if (ec != std::errc() || end != text.data() + text.size() || value < 1 || value > max) return false;
  *out = value;
  return true;
}

std::string joined(const std::vector<std::string>& words) {
  std::string text;
  for (const std::string& w : words) text += (text.empty() ? "" : " ") + w;
  return text;
}

// Returns 2 when the file cannot be read, 1 when at least one position was rejected and 0
// otherwise.
int solve_file(const char* path, const OslMateLimits& limits) {
  std::string text, error;
  if (!read_whole_file(path, &text, &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 2;
  }
  MateTotals totals;
  int bad = 0;
  for (const MatePositionLine& entry : mate_position_lines(text)) {
    Position p;
    int side = BLACK;
    osl::NumEffectState state;
    // Our reader checks every move; libosl gets the position it reached.
    if (!read_position(entry.position, &p, &side, &error) || !osl_state_from_sfen(to_sfen(p, side), &state, &error)) {
      std::fprintf(stderr, "%s: line %d: %s\n", path, entry.number, error.c_str());
      // A rejected line is reported on stderr only: it gets no result row and is left out of the
      // totals, and the run goes on with the next one.
      ++bad;
      continue;
    }
    const OslMateResult r = osl_mate(state, limits);
    // The length is the number of moves in the solution line, so an empty line gives 0.
    const MateRow row{entry.number, r.status,         static_cast<int>(r.line.size()), entry.known,
                      r.nodes,      r.milliseconds, joined(r.line)};
    totals.add(row);
    print_mate_row(row);
  }
  totals.print();
  return bad == 0 ? 0 : 1;
}
}  // namespace

int main(int argc, char** argv) {
  OslMateLimits limits;
  const char* file = nullptr;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg != "--ms" && arg != "--nodes" && arg != "--file") return usage_error("unknown option");
    if (i + 1 >= argc) return usage_error("option needs a value");
    // Steps past the value so that the loop does not take it for an option. When an option is
    // repeated, the last value wins.
    const std::string_view value = argv[++i];
    bool ok = true;
    if (arg == "--ms") ok = parse_positive<int64_t>(value, int64_t{1} << 40, &limits.milliseconds);
    if (arg == "--nodes") ok = parse_positive<uint64_t>(value, uint64_t{1} << 50, &limits.nodes);
    // i already points at the value here; argv[i] is kept rather than the view because solve_file
    // takes a C string.
    if (arg == "--file") file = argv[i];
    if (!ok) return usage_error("--ms and --nodes take a positive number");
  }
  if (file == nullptr) return usage_error("--file is required");
  // Both set-ups run once, after the arguments are accepted and before any position is read or
  // searched.
  init_geometry();
  osl::OslConfig::setUp();
  return solve_file(file, limits);
}
