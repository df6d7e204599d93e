#include "game/settings.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
// The time settings before any settings file, and again before each mode line.
struct TimeDefaults {
  // The 16-bit type limits each time to 32767 ms.
  int16_t test_depth, test_time_ms;
  int16_t wcs_minutes_1, wcs_time_1, wcs_minutes_2, wcs_time_2, wcs_minutes_3, wcs_time_3;
  int16_t wcs_time_4;
};
constexpr TimeDefaults DEFAULTS{.test_depth = 15,
                                .test_time_ms = 1450,
                                .wcs_minutes_1 = 14,
                                .wcs_time_1 = 1850,
                                .wcs_minutes_2 = 12,
                                .wcs_time_2 = 4850,
                                .wcs_minutes_3 = 8,
                                .wcs_time_3 = 14850,
                                .wcs_time_4 = 20850};
}  // namespace

char engine_name[256] = "Muravo";
EngineMode engine_mode = MODE_WCS;
int32_t usi_margin_ms = DEFAULT_USI_MARGIN_MS;
int16_t test_depth = DEFAULTS.test_depth;
int16_t test_time_ms = DEFAULTS.test_time_ms;
int16_t wcs_minutes_1 = DEFAULTS.wcs_minutes_1, wcs_time_1 = DEFAULTS.wcs_time_1;
int16_t wcs_minutes_2 = DEFAULTS.wcs_minutes_2, wcs_time_2 = DEFAULTS.wcs_time_2;
int16_t wcs_minutes_3 = DEFAULTS.wcs_minutes_3, wcs_time_3 = DEFAULTS.wcs_time_3;
int16_t wcs_time_4 = DEFAULTS.wcs_time_4;

namespace {
// Reads up to `count` blank-separated decimal integers from `text` into
// `targets`, stopping at the first word that is not a number in int16 range.
void read_numbers(const char* text, int16_t* const* targets, int count) {
  const char* p = text;
  for (int i = 0; i < count; ++i) {
    while (*p == ' ' || *p == '\t') ++p;
    char* end = nullptr;
    long value = std::strtol(p, &end, 10);
    // Without digits, strtol leaves end at p, which covers both a word and the end of the text. A
    // number too large for long comes back saturated and fails the range test too. Targets not yet
    // reached keep their values.
    if (end == p || value < INT16_MIN || value > INT16_MAX) return;
    // A null target consumes its number without storing it, so the later ones stay aligned.
    if (targets[i] != nullptr) *targets[i] = static_cast<int16_t>(value);
    p = end;
  }
}

// Copies one line of `f` into `out` without its line end, truncated to size - 1
// characters (the rest of a longer line is skipped); false at end of file.
bool read_text_line(std::FILE* f, char* out, int size) {
  if (std::fgets(out, size, f) == nullptr) return false;
  size_t length = std::strcspn(out, "\r\n");
  // If the cut falls on the terminator before end of file, the buffer filled up first: the rest of
  // the line, or at least its newline, is still unread and must not become the next line.
  bool complete = out[length] != '\0' || std::feof(f);
  out[length] = '\0';
  if (!complete) {
    int c;
    while ((c = std::fgetc(f)) != EOF && c != '\n') {
    }
  }
  return true;
}
}  // namespace

void parse_mode_line(const char* mode_line) {
  engine_mode = MODE_WCS;
  usi_margin_ms = DEFAULT_USI_MARGIN_MS;
  test_depth = DEFAULTS.test_depth;
  test_time_ms = DEFAULTS.test_time_ms;
  wcs_minutes_1 = DEFAULTS.wcs_minutes_1, wcs_time_1 = DEFAULTS.wcs_time_1;
  wcs_minutes_2 = DEFAULTS.wcs_minutes_2, wcs_time_2 = DEFAULTS.wcs_time_2;
  wcs_minutes_3 = DEFAULTS.wcs_minutes_3, wcs_time_3 = DEFAULTS.wcs_time_3;
  wcs_time_4 = DEFAULTS.wcs_time_4;
  if (mode_line != nullptr) {
    size_t length = std::strlen(mode_line);
    if (std::strncmp(mode_line, "TEST", 4) == 0) {
      engine_mode = MODE_TEST;
      int16_t* targets[] = {&test_depth, &test_time_ms};
      // Skips the word and one separator, whatever character that is. The length test keeps the
      // pointer inside the string: for a bare "TEST", offset 5 would lie past the terminator.
      if (length > 5) read_numbers(mode_line + 5, targets, 2);
    } else if (std::strncmp(mode_line, "USI", 3) == 0 && (length == 3 || mode_line[3] == ' ')) {
      engine_mode = MODE_STANDARD;
      // A 16-bit local, because read_numbers stores only through int16_t pointers; it keeps the
      // default if no number is read.
      int16_t margin = DEFAULT_USI_MARGIN_MS;
      int16_t* targets[] = {&margin};
      read_numbers(mode_line + 3, targets, 1);
      usi_margin_ms = margin < 0 ? 0 : margin;
    } else if (std::strncmp(mode_line, "WCS", 3) == 0) {
      int16_t* targets[] = {&wcs_minutes_1, &wcs_time_1, &wcs_minutes_2, &wcs_time_2,
                            &wcs_minutes_3, &wcs_time_3, nullptr, &wcs_time_4};
      if (length > 4) read_numbers(mode_line + 4, targets, 8);
    }
  }
  if (test_depth <= 0) test_depth = DEFAULTS.test_depth;
}

bool read_settings(const char* path) {
  std::FILE* f = std::fopen(path, "r");
  if (f == nullptr) return false;
  char line[256];
  if (!read_text_line(f, line, sizeof line)) {
    // fgets returns null for a read error and for end of file alike; only the error leaves the
    // settings untouched.
    if (std::ferror(f)) {
      std::fprintf(stderr, "muravo: cannot read %s: %s; default name and time control kept\n", path,
                   std::strerror(errno));
      std::fclose(f);
      return false;
    }
    std::fprintf(stderr, "muravo: %s is empty; default name and time control\n", path);
    // The empty file goes on as if it held the default name; the second read then fails as well,
    // so the mode falls back to WCS.
    std::snprintf(line, sizeof line, "%s", DEFAULT_ENGINE_NAME);
  }
  std::snprintf(engine_name, sizeof engine_name, "%s", line);
  parse_mode_line(read_text_line(f, line, sizeof line) ? line : nullptr);
  std::fclose(f);
  return true;
}
