/*
 * Loads game records and hash keys for the tools. read_game_file takes the whole file through
 * read_text_file, hands the text to the CSA or USI reader according to the file extension, and
 * appends the games to the caller's vector, so repeated calls gather several files. Open and read
 * errors are printed to stderr here; the caller sees just a bool.
 */
#include "tools/game_files.h"

#include <cctype>
#include <cstdio>

#include "bench/csa_game.h"
#include "bench/usi_games.h"
#include "position/keys.h"

bool read_text_file(const char* path, std::string* text) {
  std::FILE* f = std::fopen(path, "rb");
  if (f == nullptr) {
    std::fprintf(stderr, "%s: cannot open\n", path);
    return false;
  }
  text->clear();
  char chunk[1 << 16];
  size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, f)) > 0) text->append(chunk, got);
  const bool ok = std::ferror(f) == 0;
  std::fclose(f);
  if (!ok) std::fprintf(stderr, "%s: read error\n", path);
  return ok;
}

bool read_game_file(const char* path, std::vector<GameRecord>* games) {
  std::string text;
  if (!read_text_file(path, &text)) return false;
  std::string name(path);
  // tolower is undefined for negative values, and a byte above 127 is negative where char is
  // signed, hence the unsigned cast.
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
