#include "eval/shipped_weights.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

#include "eval/compact_weights.h"
#include "eval/expand_weights.h"
#include "eval/stage.h"
#include "eval/weight_image.h"
#include "eval/weights.h"
#include "files/whole_file.h"

namespace {
namespace fs = std::filesystem;

// FNV-1a: enough to tell one shipped file from another, at a millisecond per start.
uint64_t fingerprint(const std::string& bytes) {
  uint64_t h = 0xCBF29CE484222325ull;
  for (const char c : bytes) h = (h ^ static_cast<uint8_t>(c)) * 0x100000001B3ull;
  return h;
}

// The standard mode's stage file for weights with stage terms; for weights
// without them an old one is removed, so that it cannot stay in play.
bool write_stage_file(const fs::path& path, const std::vector<int32_t>& params, std::string* error) {
  const StageTerms terms = learned_stage_terms(params);
  if (terms.any()) return write_whole_file(path.string().c_str(), stage_text(terms), error);
  std::error_code ec;
  fs::remove(path, ec);
  return true;
}

void say(WeightMaking making, const std::string& text) {
  std::fprintf(stderr, "muravo: %s\n", text.c_str());
  if (making == WeightMaking::TELL_GUI) std::printf("info string %s\n", text.c_str());
  std::fflush(stdout);
}

struct Folder {
  fs::path weights, stamp, piece_values, stage, compact;
  explicit Folder(const std::string& weight_path) : weights(weight_path) {
    const fs::path dir = weights.has_parent_path() ? weights.parent_path() : fs::path(".");
    stamp = weights;
    stamp += ".stamp";
    piece_values = dir / "param.h_";
    stage = dir / STAGE_FILE;
    compact = dir / COMPACT_WEIGHT_FILE;
  }
  // Temporary files of an engine stopped while it made them (a GUI that gave up on a
  // slow first start): 207 MB each. One older than a few minutes is no other
  // engine's work in progress, which takes seconds.
  void remove_abandoned_temporaries() const {
    std::error_code ec;
    const auto now = fs::file_time_type::clock::now();
    for (const fs::path& made : {weights, stamp, piece_values}) {
      const std::string prefix = made.filename().string() + ".tmp-";
      for (fs::directory_iterator it(made.parent_path().empty() ? fs::path(".") : made.parent_path(), ec), end;
           !ec && it != end; it.increment(ec)) {
        std::error_code entry_ec;
        const auto written = it->last_write_time(entry_ec);
        if (it->path().filename().string().starts_with(prefix) && !entry_ec &&
            now - written > std::chrono::minutes(10))
          fs::remove(it->path(), entry_ec);
      }
    }
  }
  // Whether the files stand as made from the compact file whose stamp is `stamp_text`.
  bool current(const std::string& stamp_text) const {
    std::string recorded, error;
    std::error_code ec;
    return read_whole_file(stamp.string().c_str(), &recorded, &error) && recorded == stamp_text &&
           fs::is_regular_file(weights, ec) && fs::file_size(weights, ec) == WEIGHT_FILE_BYTES &&
           fs::is_regular_file(piece_values, ec);
  }
};
}  // namespace

std::string weight_stamp_text(const std::string& compact) {
  char text[96];
  std::snprintf(text, sizeof text, "%s %llu %016llx\n", COMPACT_WEIGHT_FILE,
                static_cast<unsigned long long>(compact.size()),
                static_cast<unsigned long long>(fingerprint(compact)));
  return text;
}

ShippedWeights make_shipped_weights(const std::string& weight_path, WeightMaking making) {
  const Folder folder(weight_path);
  std::error_code ec;
  if (!fs::exists(folder.compact, ec)) return ShippedWeights::NONE;
  // A weight file that no stamp claims was put there by someone (a tournament's own
  // weights, an expansion by the tool): it is used as it stands.
  if (fs::exists(folder.weights, ec) && !fs::exists(folder.stamp, ec)) return ShippedWeights::NONE;
  std::string compact, error;
  if (!read_whole_file(folder.compact.string().c_str(), &compact, &error)) {
    say(making, error + "; using " + folder.weights.filename().string() + " as it stands");
    return ShippedWeights::NONE;
  }
  const std::string stamp_text = weight_stamp_text(compact);
  if (folder.current(stamp_text)) return ShippedWeights::CURRENT;

  std::vector<int32_t> params;
  if (!parse_compact_weights(compact, folder.compact.string().c_str(), &params, &error)) {
    say(making, error + "; using " + folder.weights.filename().string() + " as it stands");
    return ShippedWeights::NONE;
  }
  // Named without their folder: it is the engine's own, and GUIs show the line as it is.
  const std::string weights_name = folder.weights.filename().string();
  say(making, "making " + weights_name + " (207 MB) and param.h_ from " + COMPACT_WEIGHT_FILE +
                  " (first start or new weights; a few seconds)");
  folder.remove_abandoned_temporaries();
  const auto start = std::chrono::steady_clock::now();
  install_expanded_weights(params);
  apply_learned_piece_values(params);
  const bool written = save_weight_image(folder.weights.string().c_str(), &error) &&
                       write_whole_file(folder.piece_values.string().c_str(), piece_value_text(params), &error) &&
                       write_stage_file(folder.stage, params, &error) &&
                       write_whole_file(folder.stamp.string().c_str(), stamp_text, &error);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (written) {
    char took[32];
    std::snprintf(took, sizeof took, "%.1f s", seconds);
    say(making, "made " + weights_name + " in " + took);
    return ShippedWeights::WRITTEN;
  }
  // Another engine starting at the same moment may have put the same files in place
  // (where a file in use cannot be replaced, as on Windows, that is why ours failed).
  if (folder.current(stamp_text)) {
    say(making, "another engine made " + weights_name + " at the same time; using it");
    return ShippedWeights::CURRENT;
  }
  use_stage_terms_made(learned_stage_terms(params));
  say(making, error + "; playing with the weights in memory (made again at every start until the folder "
                      "can be written)");
  return ShippedWeights::IN_MEMORY;
}
