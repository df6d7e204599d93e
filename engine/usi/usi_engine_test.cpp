// The engine binary driven through pipes: handshake, states, "go", pondering,
// quitting, bad "position" lines and the logs.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/engine_process.h"

namespace {
constexpr const char* FAST_SETTINGS = "Tester\nTEST 3 500\n";

std::vector<std::string> words_of(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// Reads the "bestmove" line and returns the move word.
std::string read_bestmove(EngineProcess& engine) {
  std::optional<std::string> line = engine.read_until("bestmove ");
  if (!line) return "(no bestmove)";
  return line->substr(9);
}

// The lines of the game's per-game log (the one made at start-up stays empty).
std::vector<std::string> game_log_lines(const EngineDirectory& dir) {
  std::string log;
  for (const auto& entry : std::filesystem::directory_iterator(dir.file("log"))) {
    std::string name = entry.path().filename().string();
    if (name == "log2.txt") continue;
    std::string text = dir.read("log/" + name);
    if (text.size() > log.size()) log = std::move(text);
  }
  std::istringstream in(log);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

// Starts a game: "usi" answered, "usinewgame" sent.
void begin_game(EngineProcess& engine) {
  engine.send("usi");
  ASSERT_TRUE(engine.read_until("usiok"));
  engine.send("usinewgame");
}

// Expects the process to end with status 0 and no sanitizer report.
void expect_clean_exit(EngineProcess& engine) {
  EXPECT_EQ(engine.wait_exit(), std::optional<int>(0));
  EXPECT_FALSE(has_sanitizer_report(engine.error_text())) << engine.error_text();
}

// Sends "quit" and expects a clean exit.
void quit(EngineProcess& engine) {
  engine.send("quit");
  expect_clean_exit(engine);
}

TEST(UsiHandshake, AnswersUsiAndIsreadyWithNothingInBetween) {
  EngineDirectory dir;
  EngineProcess engine(dir.path());
  engine.send("usi");
  engine.send("isready");
  std::vector<std::string> expected{"id name Muravo", "id author Muravo", "usiok", "readyok"};
  for (const std::string& want : expected) EXPECT_EQ(engine.read_line(), std::optional<std::string>(want));
  quit(engine);
}

TEST(UsiHandshake, NameFromTheSettingsFile) {
  EngineDirectory dir({.settings = "My Engine 2\nWCS 14 1850 12 4850 8 14850 0 20850\n"});
  EngineProcess engine(dir.path());
  engine.send("usi");
  EXPECT_EQ(engine.read_line(), std::optional<std::string>("id name My Engine 2"));
  EXPECT_EQ(engine.read_line(), std::optional<std::string>("id author My Engine 2"));
  EXPECT_EQ(engine.read_line(), std::optional<std::string>("usiok"));
  quit(engine);
}

// Idle: each line, then "isready" as a marker; the replies before "readyok".
TEST(UsiIdle, PrefixAndBeginsWithRules) {
  struct Case {
    const char* line;
    std::vector<std::string> replies;
  };
  const Case cases[] = {
      {"", {"id name Muravo", "id author Muravo", "usiok"}},  // prefix of "usi"
      {"us", {"id name Muravo", "id author Muravo", "usiok"}},
      {"is", {"readyok"}},
      {"isreadyx", {}},
      {"usinewgamex", {}},
      {"setoption name USI_Hash value 256", {}},
      {"gameover", {}},
      {"stop", {}},
      {"ponderhit", {}},
  };
  EngineDirectory dir;
  EngineProcess engine(dir.path());
  for (const Case& c : cases) {
    engine.send(c.line);
    engine.send("isready");
    std::vector<std::string> expected = c.replies;
    expected.push_back("readyok");
    std::vector<std::string> replies;
    while (replies.size() < expected.size()) {
      std::optional<std::string> line = engine.read_line();
      ASSERT_TRUE(line) << c.line;
      replies.push_back(*line);
    }
    EXPECT_EQ(replies, expected) << "line: '" << c.line << "'";
  }
  quit(engine);
}

TEST(UsiIdle, LeadingPartOfUsinewgameStartsAGame) {
  EngineDirectory dir;
  EngineProcess engine(dir.path());
  engine.send("usin");
  engine.send("position startpos");
  engine.send("go btime 1000 wtime 1000");
  EXPECT_EQ(read_bestmove(engine), "7g7f");
  quit(engine);
}

// A front end that never sends "usinewgame": "position" or "go" starts the game.
TEST(UsiIdle, PositionOrGoStartsAGame) {
  EngineDirectory dir({.settings = FAST_SETTINGS});
  EngineProcess engine(dir.path());
  engine.send("usi");
  ASSERT_TRUE(engine.read_until("usiok"));
  engine.send("position startpos");
  engine.send("go");
  EXPECT_EQ(engine.read_line(), std::optional<std::string>("bestmove 7g7f"));
  engine.send("gameover lose");
  engine.send("go");  // the new game's start position
  EXPECT_EQ(engine.read_line(), std::optional<std::string>("bestmove 7g7f"));
  quit(engine);
}

// In a game: the tournament modes' "go ponder", "stop", "ponderhit" and options
// give no reply; "isready" is answered, "usi" and "usinewgame" end the game.
TEST(UsiInGame, IgnoredLinesIsreadyUsiAndUsinewgame) {
  EngineDirectory dir({.settings = FAST_SETTINGS});
  EngineProcess engine(dir.path());
  begin_game(engine);
  for (const char* line : {"go ponder", "stop", "ponderhit", "setoption x", "isready"}) engine.send(line);
  EXPECT_EQ(engine.read_line(), std::optional<std::string>("readyok"));
  engine.send("go mate 1000");
  // No check at all from the start position: the answer comes at once.
  EXPECT_EQ(engine.read_until("checkmate"), std::optional<std::string>("checkmate nomate"));
  // A new game without "gameover": the position is the start position again.
  engine.send("position startpos moves 7g7f 3c3d");
  engine.send("usinewgame");
  engine.send("go");
  EXPECT_EQ(engine.read_line(), std::optional<std::string>("bestmove 7g7f"));
  // "usi" in a game: the handshake, and Idle again (where "is" is "isready").
  engine.send("usi");
  for (const char* want : {"id name Tester", "id author Tester", "usiok"})
    EXPECT_EQ(engine.read_line(), std::optional<std::string>(want));
  engine.send("is");
  EXPECT_EQ(engine.read_line(), std::optional<std::string>("readyok"));
  quit(engine);
}

// A search of the tournament modes: "isready" is answered at once and the search
// goes on; "stop" ends it with its answer; "gameover" ends it without one.
TEST(UsiInGame, IsreadyStopAndGameoverDuringASearch) {
  EngineDirectory dir({.settings = "Tester\nTEST 30 20000\n"});
  EngineProcess engine(dir.path());
  begin_game(engine);
  engine.send("position startpos moves 7g7f");
  engine.send("go");
  engine.send("isready");
  std::vector<std::string> before;
  ASSERT_TRUE(engine.read_until("readyok", &before));
  for (const std::string& l : before) EXPECT_NE(l.rfind("bestmove", 0), 0u) << l;
  engine.send("stop");
  const auto stopped = std::chrono::steady_clock::now();
  std::optional<std::string> best = engine.read_until("bestmove ");
  ASSERT_TRUE(best);
  EXPECT_LT(std::chrono::steady_clock::now() - stopped, std::chrono::seconds(10));  // not the 20 s budget
  EXPECT_EQ(perft_check({"7g7f", best->substr(9)}), 0) << *best;

  engine.send("position startpos moves 7g7f 3c3d");
  engine.send("go");
  engine.send("gameover draw");
  engine.send("isready");
  std::vector<std::string> after;
  ASSERT_TRUE(engine.read_until("readyok", &after));
  for (const std::string& l : after) EXPECT_NE(l.rfind("bestmove", 0), 0u) << l;
  quit(engine);
}

// "stop" asks for the answer: a command that ends the search right behind it,
// read before the search could print its move, does not swallow it.
TEST(UsiInGame, StopIsAnsweredWhenTheSearchIsEndedRightAfter) {
  struct Case {
    const char* settings;
    const char* go;
    const char* after;
  };
  const Case cases[] = {
      {"Tester\nUSI\n", "go infinite", "gameover win"},
      {"Tester\nUSI\n", "go ponder btime 1000 wtime 1000 byoyomi 1000", "position startpos moves 7g7f 3c3d"},
      {"Tester\nTEST 30 20000\n", "go", "usinewgame"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.go);
    EngineDirectory dir({.settings = c.settings});
    EngineProcess engine(dir.path());
    begin_game(engine);
    engine.send("position startpos moves 7g7f");
    engine.send(c.go);
    engine.send("isready");
    ASSERT_TRUE(engine.read_until("readyok"));
    engine.send_raw(std::string("stop\n") + c.after + "\nisready\n");
    std::vector<std::string> lines;
    ASSERT_TRUE(engine.read_until("readyok", &lines));
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("bestmove ", 0) == 0; }),
              1)
        << ::testing::PrintToString(lines);
    quit(engine);
  }
}

// A game in TEST mode in which the engine has searched its reply to 7g7f and is
// pondering: its "info" lines come after "bestmove".
class PonderingGame : public ::testing::Test {
 protected:
  EngineDirectory dir{{.settings = FAST_SETTINGS}};
  EngineProcess engine{dir.path()};
  std::vector<std::string> before_bestmove;
  std::string reply;  // the searched move

  void SetUp() override {
    begin_game(engine);
    engine.send("position startpos moves 7g7f");
    engine.send("go btime 1000 wtime 1000 byoyomi 1000");
    std::optional<std::string> best = engine.read_until("bestmove ", &before_bestmove);
    ASSERT_TRUE(best);
    reply = best->substr(9);
    ASSERT_TRUE(engine.read_until("info depth"));
  }
};

TEST_F(PonderingGame, SearchedMoveIsLegalAndPositionStopsPondering) {
  EXPECT_EQ(perft_check({"7g7f", reply}), 0) << reply;
  ASSERT_FALSE(before_bestmove.empty());
  EXPECT_EQ(before_bestmove.back().rfind("time=", 0), 0u) << before_bestmove.back();

  engine.send("position startpos moves 7g7f " + reply + " 2g2f");
  engine.send("go");
  std::string second = read_bestmove(engine);
  EXPECT_EQ(perft_check({"7g7f", reply, "2g2f", second}), 0) << second;

  // The per-game log: one line per root search, "ply:score:line " with the line
  // of USI moves each followed by a blank.
  std::regex line_format("(-?[0-9]+):(-?[0-9]+):([^ ]+ )+");
  std::vector<std::string> lines = game_log_lines(dir);
  ASSERT_GE(lines.size(), 3u);  // search, pondering, search
  for (const std::string& l : lines) EXPECT_TRUE(std::regex_match(l, line_format)) << l;
  EXPECT_EQ(lines[0].rfind("1:", 0), 0u) << lines[0];
  EXPECT_EQ(lines[0].find(":" + reply + " "), lines[0].find(':', 2)) << lines[0];
  quit(engine);
}

// "gameover" ends pondering: its result line is logged before "readyok" comes.
TEST_F(PonderingGame, GameoverStopsPondering) {
  engine.send("gameover win");
  engine.send("isready");
  EXPECT_EQ(engine.read_until("readyok"), std::optional<std::string>("readyok"));
  std::vector<std::string> lines = game_log_lines(dir);
  ASSERT_EQ(lines.size(), 2u);  // the search and the pondering search
  EXPECT_EQ(lines[1].rfind("2:", 0), 0u) << lines[1];
  engine.send("usinewgame");
  engine.send("position startpos");
  engine.send("go");
  EXPECT_EQ(read_bestmove(engine), "7g7f");
  quit(engine);
}

// "position sfen" stops pondering and sets up its position; a bad one is
// reported and the position stays as it was.
TEST_F(PonderingGame, PositionWithSfen) {
  const std::string handicap = "lnsgkgsnl/9/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 1";
  engine.send("position sfen " + handicap + " moves 5a4b 7g7f");
  engine.send("go");
  std::string next = read_bestmove(engine);
  EXPECT_EQ(perft_check({"5a4b", "7g7f", next}, handicap), 0) << next;

  // The start position by SFEN, with a move: the book or a search, never 7g7f again.
  engine.send("position sfen lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1 moves 7g7f");
  engine.send("go");
  next = read_bestmove(engine);
  std::vector<std::string> played{"7g7f", next};
  EXPECT_EQ(perft_check(played), 0) << next;

  // The tournament modes play their searched move on the root position, so each
  // answer follows the one before.
  for (const char* bad : {"position sfen lnsgkgsnl/9/ppppppppp w - 1",
                          "position sfen lnsg1gsnl/9/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 1",
                          "position sfen 4k4/9/9/9/9/9/9/4r4/4K4 w - 1",  // BLACK, not to move, in check
                          "position sfen " "lnsgkgsnl/9/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL x - 1"}) {
    engine.send(bad);
    engine.send("go");
    std::vector<std::string> before;
    std::optional<std::string> best = engine.read_until("bestmove ", &before);
    ASSERT_TRUE(best) << bad;
    bool reported = false;
    for (const std::string& l : before) reported = reported || l.rfind("info string position: bad sfen", 0) == 0;
    EXPECT_TRUE(reported) << bad;
    played.push_back(best->substr(9));
    EXPECT_EQ(perft_check(played), 0) << bad << ": " << *best;
  }
  quit(engine);
}

TEST_F(PonderingGame, EndOfInputWhilePonderingEndsTheProcess) {
  engine.close_input();
  expect_clean_exit(engine);
}

// TEST mode answers with a move where it used to resign: against an inaniwa
// formation (whose penalties are not the game's balance), at depths below the
// first iteration, and when the clock ends the search before its first root move
// (as on a starved machine).
TEST(UsiTestMode, NoResignationOnInaniwaOrAShallowDepth) {
  const std::string inaniwa =
      "position startpos moves 7g7f 4a4b 2g2f 4b4a 2f2e 4a4b 6g6f 4b4a 5g5f 4a4b 3g3f 4b4a 4g4f 4a4b 1g1f 4b4a "
      "9g9f 4a4b 8g8f 4b4a";
  const struct {
    const char* settings;
    std::string position;
  } cases[] = {
      {"Tester\nTEST 6 1000\n", inaniwa},
      {"Tester\nTEST 1 1000\n", "position startpos moves 7g7f 3c3d"},
      {"Tester\nTEST 2 1000\n", "position startpos moves 7g7f 3c3d"},
      {"Tester\nTEST 6 0\n", "position startpos moves 7g7f 3c3d"},
  };
  for (const auto& c : cases) {
    EngineDirectory dir({.settings = c.settings});
    EngineProcess engine(dir.path());
    begin_game(engine);
    engine.send(c.position);
    engine.send("go");
    const std::string best = read_bestmove(engine);
    std::vector<std::string> moves = words_of(c.position);
    moves.erase(moves.begin(), moves.begin() + 3);
    moves.push_back(best);
    EXPECT_EQ(perft_check(moves), 0) << c.settings << best;
    quit(engine);
  }
}

// A bad move word ends the replay: the position keeps the moves before it, an
// "info string" names the word, and the next "go" searches that position.
TEST(UsiPosition, BadMoveWordsAreReportedAndTheGameStaysSound) {
  struct Case {
    std::string moves;  // after "position startpos moves"
    std::string bad;
    std::vector<std::string> kept;
  };
  std::string shuffle;
  std::vector<std::string> shuffle_moves;
  for (int i = 0; i < 600; ++i) {
    for (const char* m : {"5i5h", "5a5b", "5h5i", "5b5a"}) {
      shuffle += std::string(" ") + m;
      shuffle_moves.push_back(m);
    }
  }
  std::vector<std::string> long_kept = shuffle_moves;
  long_kept.push_back("7g7f");
  const Case cases[] = {
      {"7g7f zz", "zz", {"7g7f"}},
      {"7g7f 3c3d 9z9z", "9z9z", {"7g7f", "3c3d"}},
      {"7g7f 0a1b", "0a1b", {"7g7f"}},
      {"7g7f X*5e", "X*5e", {"7g7f"}},
      {"7g7f P*5e", "P*5e", {"7g7f"}},  // WHITE has no pawn in hand
      {"7g7f 7g7f", "7g7f", {"7g7f"}},  // empty origin
      {"1a1b+", "1a1b+", {}},           // BLACK moving WHITE's lance
      {"7g7f 3c3d 2h2a", "2h2a", {"7g7f", "3c3d"}},  // rook jumping its own pawn
      {"7g7f 3c3d 7f7e 7f7e", "7f7e", {"7g7f", "3c3d", "7f7e"}},
      {"7g7f 3c3d 8h2b+ 3a2b 2b3c", "2b3c", {"7g7f", "3c3d", "8h2b+", "3a2b"}},
      // A bishop capture without promotion is legal, though never generated.
      {"7g7f 3c3d 8h2b 3a2b 2b3c", "2b3c", {"7g7f", "3c3d", "8h2b", "3a2b"}},
      // Longer than any fixed input buffer: arrives whole.
      {shuffle.substr(1) + " 7g7f 7g7f", "7g7f", long_kept},
  };
  EngineDirectory dir({.settings = FAST_SETTINGS});
  EngineProcess engine(dir.path());
  begin_game(engine);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.moves.substr(0, 60));
    engine.send("position startpos moves " + c.moves);
    engine.send("go");
    std::vector<std::string> before;
    std::optional<std::string> best = engine.read_until("bestmove ", &before);
    ASSERT_TRUE(best);
    std::string report;
    for (const std::string& l : before)
      if (l.rfind("info string position", 0) == 0) report = l;
    std::vector<std::string> report_words = words_of(report);
    ASSERT_GE(report_words.size(), 6u) << report;
    EXPECT_EQ(report_words[5], c.bad) << report;
    EXPECT_NE(report.find("at ply " + std::to_string(c.kept.size() + 1)), std::string::npos) << report;
    std::vector<std::string> played = c.kept;
    played.push_back(best->substr(9));
    EXPECT_EQ(perft_check(played), 0) << *best;
  }
  quit(engine);
}

// "quit" and the end of input never lose an answer: one that is ready at once
// (the fixed first move), and the answer of a search, which ends at once.
TEST(UsiQuit, QuitAndEndOfInputPrintTheAnswerFirst) {
  for (const char* ending : {"quit\n", ""}) {
    for (const char* settings : {"Tester\nTEST 3 500\n", "Tester\nUSI\n"}) {
      EngineDirectory dir({.settings = settings});
      EngineProcess engine(dir.path());
      engine.send_raw(std::string("usi\nusinewgame\nposition startpos\ngo\n") + ending);
      if (*ending == '\0') engine.close_input();
      EXPECT_EQ(read_bestmove(engine), "7g7f") << settings << ending;
      expect_clean_exit(engine);
    }
  }
  EngineDirectory dir({.settings = "Tester\nTEST 20 60000\n"});
  EngineProcess engine(dir.path());
  begin_game(engine);
  engine.send_raw("position startpos moves 7g7f\ngo\nisready\nquit\n");
  EXPECT_TRUE(engine.read_until("readyok"));
  std::string reply = read_bestmove(engine);
  EXPECT_EQ(perft_check({"7g7f", reply}), 0) << reply;
  expect_clean_exit(engine);
}

TEST(UsiQuit, QuitWithMoreCharactersAndEndOfInput) {
  {
    EngineDirectory dir;
    EngineProcess engine(dir.path());
    engine.send("isready");
    engine.send("quitting now");
    EXPECT_EQ(engine.read_line(), std::optional<std::string>("readyok"));
    EXPECT_EQ(engine.wait_exit(), std::optional<int>(0));
  }
  {
    // The front end closes the pipe, the last line without a line feed.
    EngineDirectory dir;
    EngineProcess engine(dir.path());
    engine.send_raw("usi\nisready");
    engine.close_input();
    std::vector<std::string> lines;
    EXPECT_TRUE(engine.read_until("readyok", &lines));
    expect_clean_exit(engine);
  }
}

TEST(UsiDataFiles, MissingKeysOrWeightsStopWithAMessage) {
  {
    EngineDirectory dir({.keys = false, .settings = ""});
    EngineProcess engine(dir.path());
    std::optional<int> status = engine.wait_exit();
    ASSERT_TRUE(status);
    EXPECT_NE(*status, 0);
    EXPECT_NE(engine.error_text().find("hashv.bin"), std::string::npos) << engine.error_text();
  }
  {
    EngineDirectory dir({.weights = false, .settings = ""});
    EngineProcess engine(dir.path());
    engine.send("usi");
    std::optional<int> status = engine.wait_exit();
    ASSERT_TRUE(status);
    EXPECT_NE(*status, 0);
    EXPECT_NE(engine.error_text().find("fv.bin"), std::string::npos) << engine.error_text();
  }
}

constexpr const char* START_BOARD_BLOCK =
    "--------------------------------\n"
    "-2 ,-3 ,-4 ,-5 ,-8 ,-5 ,-4 ,-3 ,-2 ,\n"
    "+0 ,-7 ,+0 ,+0 ,+0 ,+0 ,+0 ,-6 ,+0 ,\n"
    "-1 ,-1 ,-1 ,-1 ,-1 ,-1 ,-1 ,-1 ,-1 ,\n"
    "+0 ,+0 ,+0 ,+0 ,+0 ,+0 ,+0 ,+0 ,+0 ,\n"
    "+0 ,+0 ,+0 ,+0 ,+0 ,+0 ,+0 ,+0 ,+0 ,\n"
    "+0 ,+0 ,+0 ,+0 ,+0 ,+0 ,+0 ,+0 ,+0 ,\n"
    "+1 ,+1 ,+1 ,+1 ,+1 ,+1 ,+1 ,+1 ,+1 ,\n"
    "+0 ,+6 ,+0 ,+0 ,+0 ,+0 ,+0 ,+7 ,+0 ,\n"
    "+2 ,+3 ,+4 ,+5 ,+8 ,+5 ,+4 ,+3 ,+2 ,\n"
    "0, 0, 0, 0, 0, 0, 0, \n"
    "0, 0, 0, 0, 0, 0, 0, \n";

TEST(UsiLogs, BoardLogAndAMissingLogDirectory) {
  EngineDirectory dir({.log_directory = false, .settings = FAST_SETTINGS});
  EngineProcess engine(dir.path());
  begin_game(engine);
  engine.send("position startpos");
  engine.send("go");
  EXPECT_EQ(read_bestmove(engine), "7g7f");
  engine.send("position startpos");
  engine.send("go");
  EXPECT_EQ(read_bestmove(engine), "7g7f");
  EXPECT_EQ(dir.read("log/log2.txt"), std::string(START_BOARD_BLOCK) + START_BOARD_BLOCK);
  quit(engine);
}

TEST(UsiLogs, AnUnwritableLogNeverStopsTheAnswers) {
  EngineDirectory dir({.log_directory = false, .settings = FAST_SETTINGS});
  dir.write("log", "a file where the log directory should be\n");
  EngineProcess engine(dir.path());
  begin_game(engine);
  engine.send("position startpos moves 7g7f");
  engine.send("go");
  std::string reply = read_bestmove(engine);
  EXPECT_EQ(perft_check({"7g7f", reply}), 0) << reply;
  quit(engine);
}
}  // namespace
