/*
 * Checks the settings parser in two ways: mode lines passed directly as strings, and whole files
 * written to a temporary directory. Since the settings are globals, the tests first set them to
 * values that differ from the expected ones, so that a missing reset shows up. The time settings
 * are then compared as one snapshot.
 */
#include "game/settings.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "tests/support/temp_dir.h"

namespace {
// A snapshot of the time settings. test_mode is 0 for both WCS and USI, so the USI test checks
// engine_mode separately.
struct TimeSettings {
  int test_mode, test_depth, test_time_ms;
  int m1, t1, m2, t2, m3, t3, t4;
  bool operator==(const TimeSettings&) const = default;
};

TimeSettings current() {
  return {engine_mode == MODE_TEST, test_depth, test_time_ms, wcs_minutes_1, wcs_time_1, wcs_minutes_2,
          wcs_time_2, wcs_minutes_3, wcs_time_3, wcs_time_4};
}

constexpr TimeSettings DEFAULTS{0, 15, 1450, 14, 1850, 12, 4850, 8, 14850, 20850};

TEST(Settings, ModeLines) {
  struct Case {
    const char* line;
    TimeSettings expected;
  };
  // In the second case 99 is the unused seventh number: it is read and dropped, so 4000 reaches
  // t4. A rejected number leaves its own default, as 40000 does with 1450.
  const Case cases[] = {
      {"WCS 14 1850 12 4850 8 14850 0 20850", DEFAULTS},
      {"WCS 20 1000 15 2000 10 3000 99 4000", {0, 15, 1450, 20, 1000, 15, 2000, 10, 3000, 4000}},
      {"WCS 5 600", {0, 15, 1450, 5, 600, 12, 4850, 8, 14850, 20850}},
      {"TEST 8", {1, 8, 1450, 14, 1850, 12, 4850, 8, 14850, 20850}},
      {"TEST 0 3000", {1, 15, 3000, 14, 1850, 12, 4850, 8, 14850, 20850}},
      {"TEST -4 200", {1, 15, 200, 14, 1850, 12, 4850, 8, 14850, 20850}},
      {"TEST 6 1000", {1, 6, 1000, 14, 1850, 12, 4850, 8, 14850, 20850}},
      {"TEST", {1, 15, 1450, 14, 1850, 12, 4850, 8, 14850, 20850}},
      {"TESTx9 900", {1, 9, 900, 14, 1850, 12, 4850, 8, 14850, 20850}},  // one character skipped
      {"TEST 5 40000", {1, 5, 1450, 14, 1850, 12, 4850, 8, 14850, 20850}},  // beyond int16
      {"TEST 5 abc", {1, 5, 1450, 14, 1850, 12, 4850, 8, 14850, 20850}},
      {"test 5 100", DEFAULTS},
      {"", DEFAULTS},
  };
  for (const Case& c : cases) {
    // Depth 1 and time 1 occur in no expected result.
    parse_mode_line("TEST 1 1");  // dirty state: every parse starts from the defaults
    parse_mode_line(c.line);
    EXPECT_EQ(current(), c.expected) << "'" << c.line << "'";
  }
  parse_mode_line("TEST 1 1");
  parse_mode_line(nullptr);
  EXPECT_EQ(current(), DEFAULTS);
}

// The standard USI mode: "USI" with an optional margin; the time settings keep
// their defaults, and any other mode line leaves the mode.
TEST(Settings, UsiModeLines) {
  struct Case {
    const char* line;
    bool standard;
    int margin;
  };
  // "USIX 250" has neither a space nor the end after "USI", so it falls through to WCS and its 250
  // is never read.
  const Case cases[] = {
      {"USI", 1, DEFAULT_USI_MARGIN_MS},
      {"USI 250", 1, 250},
      {"USI 0", 1, 0},
      {"USI -5", 1, 0},
      {"USI abc", 1, DEFAULT_USI_MARGIN_MS},
      {"USI 99999", 1, DEFAULT_USI_MARGIN_MS},  // beyond int16
      {"USIX 250", 0, DEFAULT_USI_MARGIN_MS},
      {"usi", 0, DEFAULT_USI_MARGIN_MS},
      {"TEST 6 900", 0, DEFAULT_USI_MARGIN_MS},
  };
  for (const Case& c : cases) {
    // No case expects a margin of 7, so a skipped reset would fail.
    parse_mode_line("USI 7");  // dirty state
    parse_mode_line(c.line);
    EXPECT_EQ(engine_mode == MODE_STANDARD, c.standard) << c.line;
    EXPECT_EQ(usi_margin_ms, c.margin) << c.line;
    if (c.standard) {
      EXPECT_EQ(current(), DEFAULTS) << c.line;
    }
  }
  parse_mode_line(nullptr);
  EXPECT_EQ(engine_mode, MODE_WCS);
}

class SettingsFile : public ::testing::Test {
 protected:
  TempDir dir;
  // Declared after dir, which its initializer uses.
  std::string path = dir.file("setting.txt");
  // Binary mode writes "\r\n" exactly as given on every platform; the temporary stream closes at
  // the end of the statement, before the file is read.
  void write(const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
  // Restores the mode and time settings for later tests; engine_name keeps its last value.
  void TearDown() override { parse_mode_line(nullptr); }
};

TEST_F(SettingsFile, NameAndModeLines) {
  // The third line is a valid mode line too, and must be ignored.
  write("Engine X\r\nTEST 4 700\r\nWCS 1 2 3 4 5 6 7 8\n");
  ASSERT_TRUE(read_settings(path.c_str()));
  EXPECT_STREQ(engine_name, "Engine X");
  EXPECT_EQ(engine_mode, MODE_TEST);
  EXPECT_EQ(test_depth, 4);
  EXPECT_EQ(test_time_ms, 700);
}

TEST_F(SettingsFile, OverlongNameIsCutAndDoesNotSpillIntoTheModeLine) {
  write(std::string(300, 'n') + "TEST 7 100\nTEST 3 900\n");
  ASSERT_TRUE(read_settings(path.c_str()));
  EXPECT_EQ(std::string(engine_name), std::string(255, 'n'));
  EXPECT_EQ(test_depth, 3);
  EXPECT_EQ(test_time_ms, 900);
}

TEST_F(SettingsFile, NameOnlyKeepsDefaultsAndMissingFileChangesNothing) {
  write("Solo");
  parse_mode_line("TEST 2 2");
  ASSERT_TRUE(read_settings(path.c_str()));
  EXPECT_STREQ(engine_name, "Solo");
  EXPECT_EQ(current(), DEFAULTS);
  // These values must survive the failed open below, unlike the ones above, which a file without a
  // mode line resets.
  parse_mode_line("TEST 2 2");
  std::remove(path.c_str());
  EXPECT_FALSE(read_settings(path.c_str()));
  EXPECT_EQ(test_depth, 2);
  EXPECT_STREQ(engine_name, "Solo");
}
}  // namespace
