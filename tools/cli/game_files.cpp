/*
 * Reads recorded games and fills the hash key table on behalf of the command-line tools. A file's
 * name decides which parser gets its text, and the games found are appended to the caller's list,
 * so several files can be gathered by repeated calls. Failures come back as false after a message
 * on stderr.
 */
#include "tools/cli/game_files.h"

#include <cctype>
#include <cstdio>

#include "files/whole_file.h"
#include "position/keys.h"
#include "records/csa_game.h"
#include "records/kif_game.h"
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

GameFileFormat game_file_format(std::string_view path) {
  std::string name(path);
  // The cast to unsigned char is needed because tolower is undefined for negative values, which
  // bytes of a non-ASCII name can be.
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (name.ends_with(".csa")) return GameFileFormat::CSA;
  if (name.ends_with(".kif") || name.ends_with(".kifu")) return GameFileFormat::KIF;
  return GameFileFormat::USI;
}

bool read_game_file(const char* path, std::vector<GameRecord>* games) {
  std::string text;
  if (!read_text_file(path, &text)) return false;
  std::vector<std::string> notes;
  std::vector<GameRecord> read;
  switch (game_file_format(path)) {
    case GameFileFormat::CSA: read = read_csa_games(text, &notes); break;
    case GameFileFormat::KIF: read = read_kif_games(text, &notes); break;
    case GameFileFormat::USI: read = read_usi_games(text, &notes); break;
  }
  // Notes are only printed; they do not make the call fail, and the games that were read are still
  // appended.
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
