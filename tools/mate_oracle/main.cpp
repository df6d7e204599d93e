// muravo-mate-oracle [--ms MS] [--nodes N] --file FILE
// Solves a file of mate positions with libosl's checkmate search and prints the same
// result lines and totals as "muravo-tools mate --file", so that the two can be compared.
#include <charconv>
#include <cstdio>
#include <string>
#include <string_view>

#include "movegen/geometry.h"
#include "osl/numEffectState.h"
#include "osl/oslConfig.h"
#include "position/sfen.h"
#include "tools/datagen/osl_sfen.h"
#include "tools/mate_batch/batch_run.h"
#include "tools/mate_oracle/osl_mate.h"

namespace {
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
  if (ec != std::errc() || end != text.data() + text.size() || value < 1 || value > max) return false;
  *out = value;
  return true;
}

std::string joined(const std::vector<std::string>& words) {
  std::string text;
  for (const std::string& w : words) text += (text.empty() ? "" : " ") + w;
  return text;
}

int solve_file(const char* path, const OslMateLimits& limits) {
  return run_mate_batch(path, [&](const Position& p, int side, int number, bool* fault) {
    MateRow row;
    osl::NumEffectState state;
    std::string error;
    // Our reader has checked every move; libosl gets the position it reached.
    if (!osl_state_from_sfen(to_sfen(p, side), &state, &error)) {
      std::fprintf(stderr, "%s: line %d: libosl: %s\n", path, number, error.c_str());
      *fault = true;
      return row;
    }
    const OslMateResult r = osl_mate(state, limits);
    return MateRow{number, r.status, static_cast<int>(r.line.size()), -1, r.nodes, r.milliseconds, joined(r.line)};
  });
}
}  // namespace

int main(int argc, char** argv) {
  OslMateLimits limits;
  const char* file = nullptr;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg != "--ms" && arg != "--nodes" && arg != "--file") return usage_error("unknown option");
    if (i + 1 >= argc) return usage_error("option needs a value");
    const std::string_view value = argv[++i];
    bool ok = true;
    if (arg == "--ms") ok = parse_positive<int64_t>(value, int64_t{1} << 40, &limits.milliseconds);
    if (arg == "--nodes") ok = parse_positive<uint64_t>(value, uint64_t{1} << 50, &limits.nodes);
    if (arg == "--file") file = argv[i];
    if (!ok) return usage_error("--ms and --nodes take a positive number");
  }
  if (file == nullptr) return usage_error("--file is required");
  init_geometry();
  osl::OslConfig::setUp();
  return solve_file(file, limits);
}
