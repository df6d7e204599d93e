// pack-positions OUT IN ...: labelled positions from text files into one shard.
// A line with four tab-separated fields is a walk position (GAME RESULT SFEN
// LABEL, its ply from the SFEN's move number); one with three is a labelled
// game, every position of which becomes a record, the game numbered among the
// file's well-formed game lines as the walk numbers them. Refused lines go to
// stderr with their line numbers; the shard is written only when it holds a
// position and every input could be read.
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "movegen/geometry.h"
#include "position/sfen.h"
#include "tools/cli/commands.h"
#include "tools/cli/game_files.h"
#include "tools/common/progress.h"
#include "tools/learn/labelled_games.h"
#include "tools/learn/labelled_positions.h"
#include "tools/learn/packed_position.h"
#include "tools/learn/position_shard.h"

namespace {
struct FileCounts {
  int64_t lines = 0, positions = 0, refused = 0, games = 0;
};

// The SFEN's move number less one, or 0 without one; false past what a record holds.
bool ply_of_sfen(std::string_view sfen, uint16_t* ply) {
  while (!sfen.empty() && sfen.back() == ' ') sfen.remove_suffix(1);
  const size_t space = sfen.rfind(' ');
  const std::string_view last = sfen.substr(space == std::string_view::npos ? 0 : space + 1);
  int number = 0;
  const auto r = std::from_chars(last.data(), last.data() + last.size(), number);
  const bool is_number = r.ec == std::errc() && r.ptr == last.data() + last.size() &&
                         std::count(sfen.begin(), sfen.end(), ' ') >= 3;
  if (!is_number) number = 1;
  if (number < 1 || number > 65536) return false;
  *ply = static_cast<uint16_t>(number - 1);
  return true;
}

class Packer {
 public:
  explicit Packer(PositionShardWriter* out) : out_(out) {}

  // Packs every line of `path`; false when the file or the shard cannot be written or read.
  bool pack_file(const char* path, Progress* progress, double* bytes_done, FileCounts* c) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "pack-positions: cannot open %s\n", path);
      return false;
    }
    path_ = path;
    counts_ = c;
    std::string line;
    while (std::getline(in, line)) {
      ++c->lines;
      *bytes_done += static_cast<double>(line.size() + 1);
      progress->update(*bytes_done / 1e6);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.empty() || line[0] == '#') continue;
      const auto tabs = std::count(line.begin(), line.end(), '\t');
      const bool ok = tabs == 2 ? game_line(line) : position_line(line);
      if (!ok) return false;
    }
    if (in.bad()) {
      std::fprintf(stderr, "pack-positions: cannot read %s (a directory, or a read error)\n", path);
      return false;
    }
    return true;
  }

 private:
  void refuse(const std::string& reason, const char* what) {
    std::fprintf(stderr, "%s:%lld: %s; %s skipped\n", path_, static_cast<long long>(counts_->lines),
                 reason.c_str(), what);
    ++counts_->refused;
  }

  bool position_line(const std::string& line) {
    LabelledPositionLine x;
    LabelledPositionRecord r;
    std::string error;
    if (!parse_labelled_position(line, &x, &error) || !parse_sfen(x.sfen, r.position, &r.side, &error)) {
      refuse(error, "line");
      return true;
    }
    if (x.game > UINT32_MAX) {
      refuse("game number past " + std::to_string(UINT32_MAX), "line");
      return true;
    }
    if (!ply_of_sfen(x.sfen, &r.ply)) {
      refuse("move number past 65536", "line");
      return true;
    }
    r.game = static_cast<uint32_t>(x.game);
    r.label = static_cast<int16_t>(x.label);
    r.result = game_result_from_score(x.result);
    return checked_add(r, "line");
  }

  // Packs and writes `r`, or reports it refused; false only when the shard cannot be written.
  bool checked_add(const LabelledPositionRecord& r, const char* what) {
    PackedPosition packed;
    std::string error;
    if (!pack_position(r, &packed, &error)) {
      refuse(error, what);
      return true;
    }
    if (!out_->write(packed, &error)) {
      std::fprintf(stderr, "pack-positions: %s\n", error.c_str());
      return false;
    }
    ++counts_->positions;
    return true;
  }

  bool game_line(const std::string& line) {
    std::string error;
    if (!parse_labelled_game(line, &game_, &error)) {
      refuse(error, "line");
      return true;
    }
    LabelledPositionRecord r;
    r.game = static_cast<uint32_t>(counts_->games++);
    r.result = game_result_from_score(game_.result);
    bool written = true, stopped = false;
    const bool replayed = replay_labelled_game(game_, &error, [&](const LabelledPosition& x) {
      if (!written || stopped) return;
      if (x.ply > UINT16_MAX) {
        refuse("ply past " + std::to_string(UINT16_MAX), "rest of the game");
        stopped = true;
        return;
      }
      r.position = *x.position;
      r.side = x.side;
      r.ply = static_cast<uint16_t>(x.ply);
      r.label = static_cast<int16_t>(x.label);
      written = checked_add(r, "position");
    });
    if (!replayed && written) refuse(error, "rest of the game");
    return written;
  }

  PositionShardWriter* out_;
  const char* path_ = "";
  FileCounts* counts_ = nullptr;
  LabelledGame game_;
};
}  // namespace

int tool_pack_positions(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: pack-positions OUT IN ...\n");
    return 2;
  }
  init_geometry();
  use_keys(nullptr);
  double total_bytes = 0;
  for (int i = 2; i < argc; ++i) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(argv[i], ec);
    if (!ec) total_bytes += static_cast<double>(size);
  }
  PositionShardWriter out;
  std::string error;
  if (!out.open(argv[1], &error)) {
    std::fprintf(stderr, "pack-positions: %s\n", error.c_str());
    return 1;
  }
  Packer packer(&out);
  Progress progress("pack-positions", "MB", total_bytes / 1e6, 1);
  double bytes_done = 0;
  FileCounts all;
  for (int i = 2; i < argc; ++i) {
    FileCounts c;
    if (!packer.pack_file(argv[i], &progress, &bytes_done, &c)) return 1;
    std::printf("%s: %lld lines, %lld positions packed, %lld refused", argv[i], static_cast<long long>(c.lines),
                static_cast<long long>(c.positions), static_cast<long long>(c.refused));
    if (c.games > 0) std::printf(" (%lld games replayed)", static_cast<long long>(c.games));
    std::printf("\n");
    all.positions += c.positions;
    all.refused += c.refused;
  }
  if (all.positions == 0) {
    std::fprintf(stderr, "pack-positions: no position to pack; %s left as it is\n", argv[1]);
    return 1;
  }
  if (!out.close(&error)) {
    std::fprintf(stderr, "pack-positions: %s\n", error.c_str());
    return 1;
  }
  std::printf("%s: %lld positions (%lld bytes), %lld refused\n", argv[1], static_cast<long long>(all.positions),
              static_cast<long long>(POSITION_SHARD_HEADER_BYTES + all.positions * PACKED_POSITION_BYTES),
              static_cast<long long>(all.refused));
  return 0;
}
