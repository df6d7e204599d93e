#include "tools/cli/game_files.h"

#include <cctype>
#include <cstdio>

#include "files/whole_file.h"
#include "position/keys.h"
#include "records/csa_game.h"
#include "records/usi_games.h"

bool read_text_file(const char* path, std::string* text) {
  std::string error;
  if (read_whole_file(path, text, &error)) return true;
  std::fprintf(stderr, "%s\n", error.c_str());
  return false;
}

bool any_games(const std::vector<GameRecord>& games, const char* out) {
  if (!games.empty()) return true;
  std::fprintf(stderr, "no game read; %s left as it is\n", out);
  return false;
}

bool read_game_file(const char* path, std::vector<GameRecord>* games) {
  std::string text;
  if (!read_text_file(path, &text)) return false;
  std::string name(path);
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const bool csa = name.size() >= 4 && name.compare(name.size() - 4, 4, ".csa") == 0;
  std::vector<std::string> notes;
  const std::vector<GameRecord> read = csa ? read_csa_games(text, &notes) : read_usi_games(text, &notes);
  for (const std::string& n : notes) std::fprintf(stderr, "%s: %s\n", path, n.c_str());
  games->insert(games->end(), read.begin(), read.end());
  return true;
}

bool use_keys(const char* path) {
  if (path == nullptr) {
    generate_hash_keys(DEFAULT_KEY_SEED);
    return true;
  }
  return load_hash_keys(path);
}
