// The stage file through the engine binary: the standard mode adds its terms to
// the evaluation; a damaged one is named on stderr and on an "info string"
// line and the engine plays as without it; the tournament modes never read it.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "eval/stage.h"
#include "tests/support/engine_process.h"

namespace {
namespace fs = std::filesystem;

// A tempo of 20 pawns (in 1/32 material points) and nothing else.
std::string big_tempo() {
  StageTerms t;
  t.tempo = 32 * 20 * 87;
  return stage_text(t);
}

struct Played {
  std::vector<std::string> stdout_lines;
  std::string score;  // the last "score cp N" word of the search
  std::string errors;
};

// One standard-mode (or TEST-mode) engine: handshake and a depth-2 search after 7g7f.
Played play(const std::string& settings, const std::optional<std::string>& stage, bool stage_is_directory = false) {
  EngineDirectory dir({.settings = settings});
  if (stage) dir.write(STAGE_FILE, *stage);
  if (stage_is_directory) fs::create_directory(dir.file(STAGE_FILE));
  EngineProcess engine(dir.path());
  Played r;
  engine.send("usi");
  EXPECT_TRUE(engine.read_until("usiok", &r.stdout_lines));
  if (settings.find("USI") != std::string::npos) engine.send("setoption name USI_OwnBook value false");
  engine.send("isready");
  EXPECT_TRUE(engine.read_until("readyok", &r.stdout_lines));
  engine.send("usinewgame");
  engine.send("position startpos moves 7g7f");
  engine.send("go depth 2");
  const std::optional<std::string> best = engine.read_until("bestmove ", &r.stdout_lines);
  EXPECT_TRUE(best);
  engine.send("quit");
  EXPECT_EQ(engine.wait_exit(), std::optional<int>(0));
  for (const std::string& line : r.stdout_lines) {
    const size_t at = line.find(" score cp ");
    if (line.starts_with("info ") && at != std::string::npos)
      r.score = line.substr(at + 10, line.find(' ', at + 10) - at - 10);
  }
  r.errors = engine.error_text();
  EXPECT_FALSE(has_sanitizer_report(r.errors)) << r.errors;
  return r;
}

constexpr const char* STANDARD = "Tester\nUSI\n";

TEST(StageFile, TheStandardModeAddsTheTermsForTheSideToMove) {
  const Played without = play(STANDARD, std::nullopt);
  const Played with = play(STANDARD, big_tempo());
  ASSERT_FALSE(without.score.empty());
  ASSERT_FALSE(with.score.empty());
  // WHITE is to move at the root and at every leaf of a two-ply search, so its
  // score gains the tempo (weights are zero: material alone otherwise).
  EXPECT_GT(std::stoi(with.score), std::stoi(without.score) + 1000) << with.score << " vs " << without.score;
  EXPECT_EQ(with.errors.find(STAGE_FILE), std::string::npos) << with.errors;
}

TEST(StageFile, ADamagedFileIsNamedAndTheTermsStayZero) {
  const std::string baseline = play(STANDARD, std::nullopt).score;
  std::string text = big_tempo();
  const struct {
    const char* name;
    std::optional<std::string> stage;
    bool directory;
    const char* message;
  } cases[] = {
      {"empty", "", false, "no value for 'tempo'"},
      {"cut short", text.substr(0, text.size() / 2), false, "stage.txt: line "},
      {"binary", std::string(300, '\x01'), false, "a key and a value expected"},
      {"a key twice", text + "tempo-late 1\n", false, "given twice"},
      {"out of range", text.substr(0, text.find("tempo ")) + "tempo 100001" + text.substr(text.find("\ntempo-late")), false, "within +-100000"},
      {"huge", std::string(1 << 17, '#'), false, "larger than a stage file can be"},
      {"directory", std::nullopt, true, "stage.txt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Played r = play(STANDARD, c.stage, c.directory);
    EXPECT_EQ(r.score, baseline);
    EXPECT_NE(r.errors.find(c.message), std::string::npos) << r.errors;
    bool told = false;
    for (const std::string& line : r.stdout_lines) {
      if (line.starts_with("info string ") && line.find(STAGE_FILE) != std::string::npos) told = true;
      // Standard USI only on stdout.
      EXPECT_TRUE(line.empty() || line.starts_with("id ") || line.starts_with("option ") ||
                  line.starts_with("info ") || line == "usiok" || line == "readyok")
          << line;
    }
    EXPECT_TRUE(told);
  }
}

// The tournament modes play as they always did: the file is not even opened.
TEST(StageFile, TheTournamentModesNeverReadIt) {
  const std::string settings = "Tester\nTEST 3 500\n";
  const Played without = play(settings, std::nullopt);
  const Played with = play(settings, big_tempo());
  const Played damaged = play(settings, std::string("junk\n"));
  EXPECT_EQ(with.score, without.score);
  EXPECT_EQ(damaged.errors.find(STAGE_FILE), std::string::npos) << damaged.errors;
}
}  // namespace
