// make-fv FILE (--zero | --random SEED) [--keys FILE] [--games FILE]
// Writes a weight file in the fv.bin format: all zero (the default data until
// learned weights exist), or small pseudo-random weights for tests, in which
// the king-area boxes of the positions along the games of --games (default:
// the source tree's tests/data/perft.txt, one game of USI moves after the last
// tab of each line) are planted at every even ply, so that both matching and
// non-matching slots occur.
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "eval/random_weights.h"
#include "eval/weight_image.h"
#include "eval/weights.h"
#include "position/make_move.h"
#include "position/move_text.h"
#include "position/position.h"
#include "position/start_position.h"
#include "tools/cli/commands.h"
#include "tools/cli/game_files.h"

namespace {
struct Options {
  const char* path = nullptr;
  bool zero = false;
  bool random = false;
  uint64_t seed = 0;
  const char* keys = nullptr;
  std::string games =
      (std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "tests" / "data" / "perft.txt")
          .string();
};

int usage() {
  std::fprintf(stderr,
               "usage: muravo-tools make-fv FILE (--zero | --random SEED) [--keys FILE] "
               "[--games FILE]\n");
  return 2;
}

bool parse_options(int argc, char** argv, Options* o) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    if (a == "--zero") {
      o->zero = true;
    } else if (a == "--random" && i + 1 < argc) {
      const std::string_view v = argv[++i];
      const auto r = std::from_chars(v.data(), v.data() + v.size(), o->seed);
      if (r.ec != std::errc() || r.ptr != v.data() + v.size()) {
        std::fprintf(stderr, "make-fv: bad seed '%s'\n", argv[i]);
        return false;
      }
      o->random = true;
    } else if (a == "--keys" && i + 1 < argc) {
      o->keys = argv[++i];
    } else if (a == "--games" && i + 1 < argc) {
      o->games = argv[++i];
    } else if (!a.starts_with("--") && !o->path) {
      o->path = argv[i];
    } else {
      std::fprintf(stderr, "make-fv: unexpected argument '%s'\n", argv[i]);
      return false;
    }
  }
  return o->path && o->zero != o->random;
}

// Plants the boxes of every even-ply position of every game; -1 on a bad move.
int plant_games(const std::string& path) {
  std::ifstream in(path);
  if (!in) {
    std::fprintf(stderr, "make-fv: cannot open games file %s (use --games FILE)\n", path.c_str());
    return -1;
  }
  int planted = 0, line_number = 0;
  std::string line;
  while (std::getline(in, line)) {
    ++line_number;
    if (line.empty() || line[0] == '#') continue;
    const size_t tab = line.rfind('\t');
    std::string_view moves = std::string_view(line).substr(tab == std::string::npos ? 0 : tab + 1);
    Position p;
    set_start_position(p);
    int side = BLACK, ply = 0;
    plant_king_area_entries(p);
    ++planted;
    while (!moves.empty()) {
      const size_t space = moves.find(' ');
      const std::string_view word = moves.substr(0, space);
      moves = space == std::string_view::npos ? std::string_view() : moves.substr(space + 1);
      if (word.empty()) continue;
      Move m;
      if (!decode_usi_move(word, side, p, &m)) {
        std::fprintf(stderr, "make-fv: %s:%d: bad move '%.*s'\n", path.c_str(), line_number,
                     static_cast<int>(word.size()), word.data());
        return -1;
      }
      make_move(side, p, m);
      side = 1 - side;
      if (++ply % 2 == 0) {
        plant_king_area_entries(p);
        ++planted;
      }
    }
  }
  return planted;
}

bool write_all(std::FILE* f, const void* data, size_t bytes) {
  return std::fwrite(data, 1, bytes, f) == bytes;
}

// Writes the three sections; the pair triangle is produced one king square at a time.
bool write_sections(std::FILE* f, const Options& o) {
  std::vector<int16_t> buffer(PAIR_TRIANGLE);
  for (int k = 0; k < 81; ++k) {
    if (o.random)
      for (int32_t i = 0; i < PAIR_TRIANGLE; ++i) buffer[i] = random_pair_weight(o.seed, k, i);
    if (!write_all(f, buffer.data(), buffer.size() * sizeof(int16_t))) return false;
  }
  buffer.assign(81 * 81 * TWO_KING_FEATURES, 0);
  if (o.random)
    for (size_t i = 0; i < buffer.size(); ++i)
      buffer[i] = random_two_king_weight(o.seed, static_cast<int32_t>(i));
  if (!write_all(f, buffer.data(), buffer.size() * sizeof(int16_t))) return false;
  return write_all(f, writable_weights().king_area, KING_AREA_SECTION_BYTES);
}
}  // namespace

int tool_make_fv(int argc, char** argv) {
  Options o;
  if (!parse_options(argc, argv, &o)) return usage();
  // 1. The pattern table: zero, or random with the games' boxes planted.
  int planted = 0;
  if (o.random) {
    if (!use_keys(o.keys)) return 1;
    fill_random_king_area(o.seed);
    planted = plant_games(o.games);
    if (planted < 0) return 1;
  }
  // 2. Write to a temporary file and move it into place only when complete.
  const std::string temporary = std::string(o.path) + ".tmp";
  std::FILE* f = std::fopen(temporary.c_str(), "wb");
  if (!f) {
    std::fprintf(stderr, "make-fv: cannot create %s: %s\n", temporary.c_str(),
                 std::strerror(errno));
    return 1;
  }
  const bool written = write_sections(f, o);
  const bool closed = std::fclose(f) == 0;
  std::error_code ec;
  if (!written || !closed) {
    std::fprintf(stderr, "make-fv: cannot write %s\n", temporary.c_str());
    std::filesystem::remove(temporary, ec);
    return 1;
  }
  std::filesystem::rename(temporary, o.path, ec);
  if (ec) {
    std::fprintf(stderr, "make-fv: cannot rename %s to %s: %s\n", temporary.c_str(), o.path,
                 ec.message().c_str());
    std::filesystem::remove(temporary, ec);
    return 1;
  }
  if (o.random)
    std::fprintf(stderr, "make-fv: wrote %s, seed %llu, %d king-area boxes planted\n", o.path,
                 static_cast<unsigned long long>(o.seed), planted);
  else
    std::fprintf(stderr, "make-fv: wrote %s, all weights zero\n", o.path);
  return 0;
}
