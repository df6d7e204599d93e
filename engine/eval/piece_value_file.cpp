#include "eval/piece_value_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <initializer_list>
#include <string_view>

#include "position/piece.h"

namespace {
constexpr int LINES_READ = 14;
constexpr int32_t VALUE_LIMIT = 1000000;  // keeps 32 x material far from overflow

struct PieceKey {
  const char* name;
  PieceType type;
};
// In the order in which an abbreviated key is tried.
constexpr PieceKey PIECE_KEYS[13] = {
    {"DPawn", FU},      {"DLance", KY},  {"DKnight", KE},    {"DProPawn", TO}, {"DProLance", NY},
    {"DProKnight", NK}, {"DSilver", GI}, {"DProSilver", NG}, {"DGold", KI},    {"DBishop", KA},
    {"DRook", HI},      {"DDragon", RY}, {"DHorse", UM},
};

// The first key of which `word` is the whole or a leading part; -1 if none.
int find_key(std::string_view word) {
  for (int i = 0; i < 13; ++i) {
    const std::string_view name = PIECE_KEYS[i].name;
    if (!word.empty() && word.size() <= name.size() && name.substr(0, word.size()) == word)
      return i;
  }
  return -1;
}

// Words are separated by runs of spaces only: a tab or the line's newline
// belongs to the word it touches. Returns the number of words stored (<= 3).
int split_words(std::string_view line, std::string_view* words) {
  int n = 0;
  size_t i = 0;
  while (n < 3) {
    while (i < line.size() && line[i] == ' ') ++i;
    if (i == line.size()) break;
    const size_t start = i;
    while (i < line.size() && line[i] != ' ') ++i;
    words[n++] = line.substr(start, i - start);
  }
  return n;
}

// Reads the value the way atoi does (leading white space, sign, digits; the
// rest ignored). False when there is no digit or the value is out of range.
bool parse_value(std::string_view word, int32_t* out) {
  size_t i = 0;
  while (i < word.size() && (word[i] == ' ' || (word[i] >= '\t' && word[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < word.size() && (word[i] == '+' || word[i] == '-')) negative = word[i++] == '-';
  int64_t v = 0;
  const size_t first_digit = i;
  for (; i < word.size() && word[i] >= '0' && word[i] <= '9'; ++i) {
    v = v * 10 + (word[i] - '0');
    if (v > VALUE_LIMIT) return false;
  }
  if (i == first_digit) return false;
  *out = static_cast<int32_t>(negative ? -v : v);
  return true;
}
}  // namespace

void set_piece_values(int32_t v_fu, int32_t v_ky, int32_t v_ke, int32_t v_gi, int32_t v_ki,
                      int32_t v_ka, int32_t v_hi, int32_t v_to, int32_t v_ny, int32_t v_nk,
                      int32_t v_ng, int32_t v_um, int32_t v_ry) {
  ++piece_values_generation;
  int32_t v[15] = {};
  v[FU] = v_fu, v[KY] = v_ky, v[KE] = v_ke, v[GI] = v_gi, v[KI] = v_ki, v[KA] = v_ka;
  v[HI] = v_hi, v[TO] = v_to, v[NY] = v_ny, v[NK] = v_nk, v[NG] = v_ng, v[UM] = v_um;
  v[RY] = v_ry;
  for (int t = FU; t <= RY; ++t) {
    if (t == OU) continue;
    piece_value[t] = v[t];
    piece_value[-t] = -v[t];
    // A captured piece leaves the board and joins the captor's hand unpromoted.
    const int unpromoted = hand_slot[t] + 1;
    exchange_value[t] = v[t] + v[unpromoted];
    exchange_value[-t] = -exchange_value[t];
  }
  for (int t : {FU, KY, KE, GI, KA, HI}) {
    const int promoted = promote_piece[t];
    promotion_gain[t] = v[promoted] - v[t];
    promotion_gain[-t] = v[t] - v[promoted];
  }
}

bool apply_piece_value_file(const char* path) {
  std::FILE* f = std::fopen(path, "r");
  if (!f) return false;
  int32_t v[15];
  for (int t = 0; t <= RY; ++t) v[t] = piece_value[t];
  // Exactly 14 reads of at most 1023 characters: an overlong line takes several.
  char line[1024];
  bool named[15] = {};
  for (int n = 0; n < LINES_READ && std::fgets(line, sizeof line, f); ++n) {
    std::string_view words[3];
    if (split_words(line, words) < 3) continue;
    const int key = find_key(words[1]);
    if (key < 0) continue;
    int32_t value;
    if (!parse_value(words[2], &value)) {
      std::fprintf(stderr, "muravo: %s: bad value for %s, line skipped\n", path,
                   PIECE_KEYS[key].name);
      continue;
    }
    v[PIECE_KEYS[key].type] = value;
    named[PIECE_KEYS[key].type] = true;
  }
  if (std::ferror(f)) {
    std::fprintf(stderr, "muravo: cannot read %s: %s; built-in piece values kept\n", path, std::strerror(errno));
    std::fclose(f);
    return false;
  }
  std::fclose(f);
  std::string missing;
  for (const PieceKey& k : PIECE_KEYS)
    if (!named[k.type]) missing += std::string(missing.empty() ? "" : ", ") + k.name;
  if (!missing.empty())
    std::fprintf(stderr, "muravo: %s sets no value for %s; those keep their current values\n", path,
                 missing.c_str());
  set_piece_values(v[FU], v[KY], v[KE], v[GI], v[KI], v[KA], v[HI], v[TO], v[NY], v[NK], v[NG],
                   v[UM], v[RY]);
  return true;
}
