// expand-weights OUT [--weights FILE] [--param FILE] [--stage FILE] [--sums FILE] [--record]
// Writes the full weight file OUT (fv.bin) and the piece-value file (default:
// param.h_ beside OUT) from the compact learned weights (default: the source
// tree's data/learned-weights.mrw), and checks both against the SHA-256 sums
// kept beside them (default: data/learned-weights.sha256). --record writes the
// sums instead of checking them. Weights with stage and side-to-move terms
// also give the standard mode's stage file (default: stage.txt beside OUT),
// checked like the others; for weights without them a stage file there is
// removed, so that an old one cannot stay in play.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "tools/cli/commands.h"
#include "eval/compact_weights.h"
#include "eval/expand_weights.h"
#include "eval/stage.h"
#include "eval/weight_image.h"
#include "eval/weights.h"
#include "files/whole_file.h"
#include "tools/learn/sha256.h"

namespace {
const std::filesystem::path SOURCE_DATA =
    std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "data";

int usage() {
  std::fprintf(stderr,
               "usage: muravo-tools expand-weights OUT [--weights FILE] [--param FILE] [--stage FILE] "
               "[--sums FILE] [--record]\n");
  return 2;
}

// "<hex>  <name>" lines of a sums file, looked up by name.
std::string recorded_sum(const std::string& sums, std::string_view name) {
  std::istringstream in(sums);
  std::string line;
  while (std::getline(in, line)) {
    const size_t space = line.find("  ");
    if (space != std::string::npos && line.substr(space + 2) == name) return line.substr(0, space);
  }
  return "";
}
}  // namespace

int tool_expand_weights(int argc, char** argv) {
  std::string out, weights = (SOURCE_DATA / "learned-weights.mrw").string();
  std::string param, stage, sums = (SOURCE_DATA / "learned-weights.sha256").string();
  bool record = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    if (a == "--record") record = true;
    else if (a == "--weights" && i + 1 < argc) weights = argv[++i];
    else if (a == "--param" && i + 1 < argc) param = argv[++i];
    else if (a == "--stage" && i + 1 < argc) stage = argv[++i];
    else if (a == "--sums" && i + 1 < argc) sums = argv[++i];
    else if (!a.starts_with("--") && out.empty()) out = argv[i];
    else return usage();
  }
  if (out.empty()) return usage();
  if (param.empty()) param = (std::filesystem::path(out).parent_path() / "param.h_").string();
  if (stage.empty()) stage = (std::filesystem::path(out).parent_path() / STAGE_FILE).string();
  const auto start = std::chrono::steady_clock::now();
  std::vector<int32_t> params;
  std::string error;
  if (!read_compact_weights(weights.c_str(), &params, &error)) {
    std::fprintf(stderr, "expand-weights: %s\n", error.c_str());
    return 1;
  }
  // The engine's own expansion (what it does on a first start), then the block as a file.
  const int64_t clamped = install_expanded_weights(params);
  if (!save_weight_image(out.c_str(), &error)) {
    std::fprintf(stderr, "expand-weights: %s\n", error.c_str());
    return 1;
  }
  Sha256 weight_sha;
  weight_sha.update(writable_weights().pairs, WEIGHT_FILE_BYTES);
  const std::string weight_sum = weight_sha.hex_digest();
  const std::string text = piece_value_text(params);
  Sha256 param_sha;
  param_sha.update(text.data(), text.size());
  const std::string param_sum = param_sha.hex_digest();
  if (!write_whole_file(param.c_str(), text, &error)) {
    std::fprintf(stderr, "expand-weights: %s\n", error.c_str());
    return 1;
  }
  const StageTerms terms = learned_stage_terms(params);
  std::string stage_sum;  // empty: no stage file
  if (terms.any()) {
    const std::string stage_body = stage_text(terms);
    Sha256 stage_sha;
    stage_sha.update(stage_body.data(), stage_body.size());
    stage_sum = stage_sha.hex_digest();
    if (!write_whole_file(stage.c_str(), stage_body, &error)) {
      std::fprintf(stderr, "expand-weights: %s\n", error.c_str());
      return 1;
    }
  } else {
    std::error_code ec;
    if (std::filesystem::remove(stage, ec))
      std::fprintf(stderr, "expand-weights: removed %s (these weights have no stage terms)\n", stage.c_str());
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (record) {
    std::ofstream f(sums, std::ios::binary);
    f << weight_sum << "  fv.bin\n" << param_sum << "  param.h_\n";
    if (!stage_sum.empty()) f << stage_sum << "  " << STAGE_FILE << "\n";
    if (!f.flush()) {
      std::fprintf(stderr, "expand-weights: cannot write %s\n", sums.c_str());
      return 1;
    }
  } else {
    std::ifstream f(sums, std::ios::binary);
    std::stringstream text_in;
    text_in << f.rdbuf();
    const std::string expected_fv = recorded_sum(text_in.str(), "fv.bin");
    const std::string expected_param = recorded_sum(text_in.str(), "param.h_");
    const std::string expected_stage = recorded_sum(text_in.str(), STAGE_FILE);
    if (expected_fv != weight_sum || expected_param != param_sum || expected_stage != stage_sum) {
      std::fprintf(stderr,
                   "expand-weights: %s does not match the sums in %s (fv.bin %s, param.h_ %s); "
                   "the outputs are removed\n",
                   weights.c_str(), sums.c_str(), weight_sum.c_str(), param_sum.c_str());
      std::error_code ec;
      std::filesystem::remove(out, ec);
      std::filesystem::remove(param, ec);
      if (!stage_sum.empty()) std::filesystem::remove(stage, ec);
      return 1;
    }
  }
  std::fprintf(stderr, "expand-weights: wrote %s (sha256 %s, %lld entries clamped), %s%s%s in %.1f s\n",
               out.c_str(), weight_sum.c_str(), static_cast<long long>(clamped), param.c_str(),
               stage_sum.empty() ? "" : " and ", stage_sum.empty() ? "" : stage.c_str(), seconds);
  return 0;
}
