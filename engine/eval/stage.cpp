#include "eval/stage.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <optional>
#include <sstream>

#include "files/whole_file.h"

namespace {
// Progress per piece in a hand, by hand index FU..HI: a pawn in hand says
// less about the stage than a captured major piece.
constexpr int HAND_WEIGHT[7] = {1, 2, 2, 2, 2, 2, 2};
constexpr int CAMP_WEIGHT = 2;  // a non-pawn piece in the enemy camp
constexpr uintmax_t STAGE_FILE_LIMIT = 1 << 16;  // a real one is under a kilobyte

// Progress of a piece in the enemy camp by signed code: BLACK's non-pawn,
// non-king pieces on ranks 1-3 and WHITE's on ranks 7-9. Tables by code keep
// the loops, which run at every node of the search, free of branches.
constexpr ByPieceCode<uint8_t> make_camp_piece(int sign) {
  ByPieceCode<uint8_t> t{};
  for (int c = KY; c <= RY; ++c)
    if (c != OU) t[sign * c] = CAMP_WEIGHT;
  return t;
}
constexpr ByPieceCode<uint8_t> black_in_camp = make_camp_piece(1), white_in_camp = make_camp_piece(-1);

// Kind slot (PIECE_VALUE_TYPES order) by piece type; -1 for EMPTY and OU.
constexpr int8_t KIND_SLOT[15] = {-1, 0, 1, 2, 3, 4, 5, 6, -1, 7, 8, 9, 10, 11, 12};
constexpr const char* KIND_NAMES[STAGE_KINDS] = {"FU", "KY", "KE", "GI", "KI", "KA", "HI",
                                                 "TO", "NY", "NK", "NG", "UM", "RY"};

int hand_progress(const Position& p) {
  int progress = 0;
  for (int h = 0; h < 7; ++h) progress += HAND_WEIGHT[h] * (p.hands[h] + p.hands[7 + h]);
  return progress;
}

// A word of the file as a message may show it: printable, and short.
std::string shown(const std::string& word) {
  std::string out = word.substr(0, 24);
  for (char& c : out)
    if (c < ' ' || c > '~') c = '?';
  return word.size() > out.size() ? out + "..." : out;
}

// The file's keys in slot order: tempo, tempo-late, then late-XX by kind.
constexpr int STAGE_SLOTS = 2 + STAGE_KINDS;
std::string slot_key(int slot) {
  return slot == 0 ? "tempo" : slot == 1 ? "tempo-late" : std::string("late-") + KIND_NAMES[slot - 2];
}

template <class Terms>  // StageTerms, const or not
auto& slot_value(Terms& t, int slot) {
  return slot == 0 ? t.tempo : slot == 1 ? t.tempo_late : t.late[slot - 2];
}

bool parse_int(std::string_view word, int32_t* out) {
  if (!word.empty() && word[0] == '+') word.remove_prefix(1);
  const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), *out);
  return ec == std::errc() && end == word.data() + word.size();
}
}  // namespace

StageTable stage_table;
bool stage_terms_active = false;

StageTable::StageTable(const StageTerms& t) : tempo(t.tempo), tempo_late(t.tempo_late) {
  for (int type = FU; type <= RY; ++type) {
    const int slot = KIND_SLOT[type];
    late_by_code[type] = slot < 0 ? 0 : t.late[slot];
    late_by_code[-type] = -late_by_code[type];
  }
  for (int h = 0; h < 7; ++h) late_in_hand[h] = t.late[h];
}

bool StageTerms::any() const {
  return tempo != 0 || tempo_late != 0 || std::any_of(std::begin(late), std::end(late), [](int32_t v) { return v != 0; });
}

int stage_progress(const Position& p) {
  int progress = hand_progress(p);
  for (int s = 0; s < 27; ++s) progress += black_in_camp[p.board[s]];
  for (int s = 54; s < 81; ++s) progress += white_in_camp[p.board[s]];
  return std::min(progress, STAGE_FULL);
}

int32_t stage_value(const StageTable& t, int side, const Position& p) {
  // The late values summed over the pieces (BLACK's view) and the progress, in one pass.
  int32_t late = 0;
  int progress = hand_progress(p);
  for (int s = 0; s < 27; ++s) {
    late += t.late_by_code[p.board[s]];
    progress += black_in_camp[p.board[s]];
  }
  for (int s = 27; s < 54; ++s) late += t.late_by_code[p.board[s]];
  for (int s = 54; s < 81; ++s) {
    late += t.late_by_code[p.board[s]];
    progress += white_in_camp[p.board[s]];
  }
  for (int h = 0; h < 7; ++h) late += t.late_in_hand[h] * (p.hands[h] - p.hands[7 + h]);
  progress = std::min(progress, STAGE_FULL);
  const int32_t own = (side == BLACK ? late : -late) * progress;
  // One division, so that the sum is what the trainer's real-valued one rounds to.
  return t.tempo + (own + t.tempo_late * progress) / STAGE_FULL;
}

int32_t stage_value(const StageTerms& t, int side, const Position& p) { return stage_value(StageTable(t), side, p); }

std::string stage_text(const StageTerms& t) {
  std::string text =
      "# Game-stage and side-to-move terms of the standard mode, 1/32 material points (muravo-tools "
      "expand-weights)\n";
  for (int slot = 0; slot < STAGE_SLOTS; ++slot) text += slot_key(slot) + " " + std::to_string(slot_value(t, slot)) + "\n";
  return text;
}

bool parse_stage_text(const std::string& text, StageTerms* out, std::string* error) {
  StageTerms t;
  bool seen[STAGE_SLOTS] = {};
  std::istringstream in(text);
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    const size_t hash = line.find('#');
    if (hash != std::string::npos) line.resize(hash);
    std::istringstream words(line);
    std::string key, value, extra;
    if (!(words >> key)) continue;
    const std::string where = "line " + std::to_string(number) + ": ";
    if (!(words >> value) || (words >> extra)) {
      *error = where + "a key and a value expected";
      return false;
    }
    int slot = 0;
    while (slot < STAGE_SLOTS && key != slot_key(slot)) ++slot;
    if (slot == STAGE_SLOTS) {
      *error = where + "unknown key '" + shown(key) + "'";
      return false;
    }
    if (seen[slot]) {
      *error = where + "'" + key + "' given twice";
      return false;
    }
    int32_t v = 0;
    if (!parse_int(value, &v) || v < -STAGE_VALUE_LIMIT || v > STAGE_VALUE_LIMIT) {
      *error = where + "'" + key + "' needs an integer within +-" + std::to_string(STAGE_VALUE_LIMIT);
      return false;
    }
    seen[slot] = true;
    slot_value(t, slot) = v;
  }
  for (int slot = 0; slot < STAGE_SLOTS; ++slot)
    if (!seen[slot]) {
      *error = "no value for '" + slot_key(slot) + "'";
      return false;
    }
  *out = t;
  return true;
}

namespace {
// Kept until the standard mode asks for the terms: the tournament modes make
// weights in memory too, and never use them.
std::optional<StageTerms> terms_made;
}  // namespace

void use_stage_terms_made(const StageTerms& t) { terms_made = t; }

void load_stage_file(const char* path, bool tell_gui) {
  static bool loaded = false;
  if (loaded) return;
  loaded = true;
  if (terms_made) {
    stage_table = StageTable(*terms_made);
    stage_terms_active = terms_made->any();
    return;
  }
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return;  // no file: no terms
  std::string text, error;
  StageTerms t;
  const uintmax_t size = std::filesystem::is_regular_file(path, ec) ? std::filesystem::file_size(path, ec) : 0;
  if (!ec && size > STAGE_FILE_LIMIT) error = "larger than a stage file can be";
  else if (read_whole_file(path, &text, &error)) parse_stage_text(text, &t, &error);
  if (!error.empty()) {
    std::fprintf(stderr, "muravo: %s: %s; playing without the stage terms\n", path, error.c_str());
    if (tell_gui) std::printf("info string %s: %s; playing without the stage terms\n", path, error.c_str());
    return;
  }
  stage_table = StageTable(t);
  stage_terms_active = t.any();
}
