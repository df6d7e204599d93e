// The standard USI mode's play options through the engine binary: the book switched
// off, another book file (book.bin or a text book), the book's last ply, the network delay, resigning on
// the score and the skill level. Each is honoured, and a bad value is refused with an "info string" line.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "game/book.h"
#include "movegen/legal.h"
#include "position/keys.h"
#include "position/make_move.h"
#include "position/move_text.h"
#include "position/sfen.h"
#include "position/start_position.h"
#include "tests/support/engine_process.h"
#include "tests/support/test_keys.h"

namespace {
constexpr const char* STANDARD = "Tester\nUSI 300\n";
// BLACK, to move, has its king alone against every other piece in WHITE's hand.
constexpr const char* LOST = "position sfen 4k4/9/9/9/9/9/9/9/4K4 b 2r2b4g4s4n4l18p 1";

// What one "go" brought: the "info" lines before the answer, and the move answered.
struct Answer {
  std::vector<std::string> info;
  std::string move;
};

Answer ask(EngineProcess& engine, const std::string& position, const std::string& go) {
  engine.send(position);
  engine.send(go);
  Answer a;
  std::vector<std::string> lines;
  const std::optional<std::string> best = engine.read_until("bestmove ", &lines);
  if (!best) return {{}, "(no bestmove)"};
  for (const std::string& l : lines)
    if (l.starts_with("info ") && !l.starts_with("info string")) a.info.push_back(l);
  a.move = best->substr(9, best->find(' ', 9) == std::string::npos ? std::string::npos : best->find(' ', 9) - 9);
  return a;
}

// "usi", the option lines collected, then the options sent and "isready" answered.
std::vector<std::string> handshake(EngineProcess& engine, const std::vector<std::string>& options = {}) {
  engine.send("usi");
  std::vector<std::string> lines;
  EXPECT_TRUE(engine.read_until("usiok", &lines));
  for (const std::string& o : options) engine.send("setoption name " + o);
  engine.send("isready");
  EXPECT_TRUE(engine.read_until("readyok"));
  return lines;
}

// A book file with one move for WHITE after 7g7f: 9a9b, a move no search of these
// weights prefers, so that playing it shows the book answered.
void write_test_book(const std::string& path) {
  use_default_test_keys();
  Position p;
  set_start_position(p);
  Move first;
  ASSERT_TRUE(decode_usi_move("7g7f", BLACK, p, &first));
  make_move(BLACK, p, first);
  BookEntry e;
  e.key = position_key(p);
  ASSERT_TRUE(decode_usi_move("9a9b", WHITE, p, &e.move));
  e.weight = 100;
  std::vector<BookEntry> entries[2];
  entries[WHITE].push_back(e);
  replace_book(entries);
  ASSERT_TRUE(write_book_file(path.c_str()));
  const std::vector<BookEntry> none[2];
  replace_book(none);
}

TEST(UsiPlayOptions, OptionsAreOfferedWithTheSettingsMargin) {
  EngineDirectory dir({.settings = STANDARD});
  EngineProcess engine(dir.path());
  const std::vector<std::string> lines = handshake(engine);
  for (const char* option :
       {"option name USI_OwnBook type check default true", "option name BookFile type filename default book.bin",
        "option name BookMaxPly type spin default 45 min 0 max 45",
        "option name NetworkDelay type spin default 300 min 0 max 10000",
        "option name ResignValue type spin default 0 min 0 max 99999",
        "option name Threads type spin default 1 min 1 max 256", "option name MultiPV type spin default 1 min 1 max 500",
        "option name EnteringKingRule type combo default CSARule27 var NoEnteringKing var CSARule24 var CSARule27",
        "option name MaxMovesToDraw type spin default 0 min 0 max 100000",
        "option name SkillLevel type spin default 20 min 0 max 20"})
    EXPECT_NE(std::find(lines.begin(), lines.end(), option), lines.end()) << option;
  engine.send("quit");
  EXPECT_EQ(engine.wait_exit(), std::optional<int>(0));
}

TEST(UsiPlayOptions, BadValuesAreRefusedAndChangeNothing) {
  EngineDirectory dir({.settings = STANDARD});
  write_test_book(dir.file("book.bin"));
  EngineProcess engine(dir.path());
  handshake(engine);
  for (const char* bad : {"USI_OwnBook value maybe", "BookMaxPly value 46", "BookMaxPly value -1",
                          "NetworkDelay value 10001", "NetworkDelay value soon", "ResignValue value -1",
                          "ResignValue value 100000", "Threads value 0", "MultiPV value 0", "MultiPV value many",
                          "DrawValue value 30001", "EnteringKingRule value TryRule", "MaxMovesToDraw value -1",
                          "SkillLevel value 21", "SkillLevel value -1", "SkillLevel value weak"}) {
    engine.send(std::string("setoption name ") + bad);
    const std::optional<std::string> line = engine.read_line();
    ASSERT_TRUE(line) << bad;
    EXPECT_TRUE(line->starts_with("info string setoption: ")) << bad << ": " << *line;
  }
  // The book and its reach are as they were: 9a9b at once after 7g7f.
  engine.send("usinewgame");
  const Answer a = ask(engine, "position startpos moves 7g7f", "go btime 0 wtime 0 byoyomi 1000");
  EXPECT_EQ(a.move, "9a9b");
  EXPECT_TRUE(a.info.empty());
  engine.send("quit");
  EXPECT_EQ(engine.wait_exit(), std::optional<int>(0));
}

// Book on: the fixed first move and the book's move come at once, without a search.
// Off, or past BookMaxPly: a search answers. BookFile reads another book, and a book
// that is not there is named and leaves the engine without one.
TEST(UsiPlayOptions, BookSwitchMaxPlyAndFile) {
  EngineDirectory dir({.settings = STANDARD});
  write_test_book(dir.file("other.bin"));
  struct Case {
    std::vector<std::string> options;
    std::string position;
    bool book_answers;
  };
  const Case cases[] = {
      {{}, "position startpos", true},
      {{"USI_OwnBook value false"}, "position startpos", false},
      {{"BookFile value other.bin"}, "position startpos moves 7g7f", true},
      {{"BookFile value other.bin", "BookMaxPly value 1"}, "position startpos moves 7g7f", true},
      {{"BookFile value other.bin", "BookMaxPly value 0"}, "position startpos moves 7g7f", false},
      {{"BookFile value other.bin", "USI_OwnBook value false"}, "position startpos moves 7g7f", false},
      {{"BookFile value other.bin", "BookFile value "}, "position startpos moves 7g7f", false},
      {{"BookFile value other.bin", "BookFile value <empty>"}, "position startpos moves 7g7f", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.options) + " " + c.position);
    EngineProcess engine(dir.path());
    handshake(engine, c.options);
    engine.send("usinewgame");
    const Answer a = ask(engine, c.position, "go btime 0 wtime 0 byoyomi 1000");
    EXPECT_EQ(a.info.empty(), c.book_answers);
    if (c.book_answers) {
      EXPECT_EQ(a.move, c.position.ends_with("7g7f") ? "9a9b" : "7g7f");
    }
    EXPECT_NE(a.move, "(no bestmove)");
    engine.send("quit");
    EXPECT_EQ(engine.wait_exit(), std::optional<int>(0));
  }

  EngineProcess engine(dir.path());
  engine.send("usi");
  ASSERT_TRUE(engine.read_until("usiok"));
  engine.send("setoption name BookFile value missing.bin");
  const std::optional<std::string> line = engine.read_line();
  ASSERT_TRUE(line);
  EXPECT_EQ(*line, "info string setoption: cannot read the book missing.bin; playing without a book");
  engine.send("quit");
  EXPECT_EQ(engine.wait_exit(), std::optional<int>(0));
}

// BookFile naming a text book: its move for the position comes at once, with its ponder
// move, the first move included; a bad line is named on stderr and the rest is played;
// a book.bin named after it takes over again.
TEST(UsiPlayOptions, TextBookIsPlayed) {
  EngineDirectory dir({.settings = STANDARD});
  write_test_book(dir.file("other.bin"));
  dir.write("book.db",
            "#YANEURAOU-DB2016 1.00\n"
            "sfen lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1\n"
            "7g7f 3c3d 0 0 1\n"
            "2g2f 8c8d 0 0 5\n"
            "sfen lnsgkgsnl/1r5b1/ppppppppp/9/9/2P6/PP1PPPPPP/1B5R1/LNSGKGSNL w - 2\n"
            "1c1d none 0 0 1\n"
            "9a9c none 0 0 9\n");  // line 7: not legal
  EngineProcess engine(dir.path());
  handshake(engine, {"BookFile value book.db"});
  engine.send("usinewgame");
  struct Step {
    const char* position;
    const char* answer;
  };
  const Step steps[] = {{"position startpos", "bestmove 2g2f ponder 8c8d"},
                        {"position startpos moves 7g7f", "bestmove 1c1d"}};
  for (const Step& step : steps) {
    engine.send(step.position);
    engine.send("go btime 0 wtime 0 byoyomi 1000");
    std::vector<std::string> lines;
    const std::optional<std::string> best = engine.read_until("bestmove ", &lines);
    ASSERT_TRUE(best) << step.position;
    EXPECT_EQ(*best, step.answer);
    for (const std::string& l : lines) EXPECT_FALSE(l.starts_with("info ")) << l;
  }
  EXPECT_NE(engine.error_text().find("book.db: line 7: '9a9c' is not a legal move"), std::string::npos)
      << engine.error_text();
  engine.send("setoption name BookFile value other.bin");
  const Answer a = ask(engine, "position startpos moves 7g7f", "go btime 0 wtime 0 byoyomi 1000");
  EXPECT_EQ(a.move, "9a9b");
  engine.send("quit");
  EXPECT_EQ(engine.wait_exit(), std::optional<int>(0));
}

// The words after "pv" of an info line, and its multipv number (0 when it has none).
std::vector<std::string> pv_of(const std::string& info, int* multipv) {
  std::vector<std::string> words;
  std::istringstream in(info);
  for (std::string w; in >> w;) words.push_back(w);
  *multipv = 0;
  std::vector<std::string> pv;
  for (size_t i = 0; i < words.size(); ++i) {
    if (words[i] == "multipv" && i + 1 < words.size()) *multipv = std::stoi(words[i + 1]);
    if (words[i] == "pv") pv.assign(words.begin() + static_cast<long>(i) + 1, words.end());
  }
  return pv;
}

// MultiPV k: each depth reports k lines numbered 1..k with distinct first moves, and
// the move played is line 1's. Threads 2 plays a legal move as well.
TEST(UsiPlayOptions, MultiPvLinesAndTwoThreads) {
  EngineDirectory dir({.settings = STANDARD});
  EngineProcess engine(dir.path());
  handshake(engine, {"USI_OwnBook value false", "MultiPV value 3", "Threads value 2"});
  engine.send("usinewgame");
  const Answer a = ask(engine, "position startpos moves 7g7f 3c3d", "go depth 5");
  ASSERT_NE(a.move, "(no bestmove)");
  std::vector<std::string> firsts;
  int last_multipv = 0;
  for (const std::string& info : a.info) {
    if (info.find(" depth 5 ") == std::string::npos || info.find(" multipv ") == std::string::npos) continue;
    int k = 0;
    const std::vector<std::string> pv = pv_of(info, &k);
    ASSERT_FALSE(pv.empty()) << info;
    EXPECT_EQ(k, last_multipv + 1) << info;
    last_multipv = k;
    EXPECT_EQ(std::find(firsts.begin(), firsts.end(), pv[0]), firsts.end()) << info;
    firsts.push_back(pv[0]);
  }
  ASSERT_EQ(firsts.size(), 3u);
  EXPECT_EQ(a.move, firsts[0]);
  engine.send("quit");
  EXPECT_EQ(engine.wait_exit(), std::optional<int>(0));
}

// BLACK's king in WHITE's camp with ten pieces there and 34 points: "bestmove win" under
// either points rule, a move when declarations are off.
TEST(UsiPlayOptions, TheDeclarationWinsWhereTheRuleAllowsIt) {
  EngineDirectory dir({.settings = STANDARD});
  const std::string declarable = "position sfen 2GGKGG2/1SS3SS1/1R5R1/9/9/9/9/9/4k4 b 2B6P 1";
  EngineProcess engine(dir.path());
  handshake(engine);
  for (const char* rule : {"CSARule27", "CSARule24", "NoEnteringKing"}) {
    engine.send(std::string("setoption name EnteringKingRule value ") + rule);
    engine.send("usinewgame");
    const Answer a = ask(engine, declarable, "go depth 3");
    if (std::string(rule) == "NoEnteringKing") EXPECT_NE(a.move, "win");
    else EXPECT_EQ(a.move, "win") << rule;
  }
  engine.send("quit");
  EXPECT_EQ(engine.wait_exit(), std::optional<int>(0));
}

// ResignValue: the third searched move in a row whose score is below -ResignValue
// is "resign"; analysis does not count, a new game starts the count again, and 0
// (the default) never resigns.
TEST(UsiPlayOptions, ResignValueResignsAfterThreeLostScores) {
  EngineDirectory dir({.settings = STANDARD});
  EngineProcess engine(dir.path());
  handshake(engine, {"ResignValue value 1000"});
  engine.send("usinewgame");
  const std::string go = "go depth 2";
  EXPECT_NE(ask(engine, LOST, go).move, "resign");
  EXPECT_NE(ask(engine, LOST, go).move, "resign");
  engine.send(LOST);
  engine.send("go infinite");
  engine.send("stop");
  const std::optional<std::string> analysis = engine.read_until("bestmove ");
  ASSERT_TRUE(analysis);
  EXPECT_NE(*analysis, "bestmove resign");
  EXPECT_EQ(ask(engine, LOST, go).move, "resign");

  engine.send("usinewgame");
  EXPECT_NE(ask(engine, LOST, go).move, "resign");
  engine.send("setoption name ResignValue value 0");
  engine.send("usinewgame");
  for (int i = 0; i < 4; ++i) EXPECT_NE(ask(engine, LOST, go).move, "resign") << i;
  engine.send("quit");
  EXPECT_EQ(engine.wait_exit(), std::optional<int>(0));
}

// An info line without its clock fields (time, nps), which differ from run to run.
std::string without_clock(const std::string& info) {
  std::istringstream in(info);
  std::string out;
  for (std::string w; in >> w;) {
    if (w == "time" || w == "nps") {
      in >> w;
      continue;
    }
    out += w + " ";
  }
  return out;
}

// SkillLevel 20 is the engine as it was: the same lines and move for the same nodes by
// default, set to 20, back at 20 after a lower level, and after a refused value.
TEST(UsiPlayOptions, SkillLevelTwentySearchesAsWithoutTheOption) {
  EngineDirectory dir({.settings = STANDARD});
  const std::string position = "position startpos moves 7g7f 3c3d 2g2f 8c8d 2f2e 8d8e";
  std::vector<std::string> reference;
  const std::vector<std::vector<std::string>> settings = {
      {}, {"SkillLevel value 20"}, {"SkillLevel value 0", "SkillLevel value 20"}, {"SkillLevel value 21"}};
  for (const std::vector<std::string>& options : settings) {
    SCOPED_TRACE(::testing::PrintToString(options));
    EngineProcess engine(dir.path());
    std::vector<std::string> all = {"USI_OwnBook value false"};
    all.insert(all.end(), options.begin(), options.end());
    handshake(engine, all);
    engine.send("usinewgame");
    const Answer a = ask(engine, position, "go nodes 20000");
    std::vector<std::string> seen;
    for (const std::string& info : a.info) seen.push_back(without_clock(info));
    seen.push_back(a.move);
    if (reference.empty()) reference = seen;
    else EXPECT_EQ(seen, reference);
    engine.send("quit");
    EXPECT_EQ(engine.wait_exit(), std::optional<int>(0));
  }
  EXPECT_GT(reference.size(), 5u);
}

// True when `usi` is a legal move in the position of the "position sfen" command.
bool legal_in(const std::string& position_command, const std::string& usi) {
  use_default_test_keys();
  Position p;
  int side = 0;
  std::string error;
  const std::string sfen = position_command.substr(std::string("position sfen ").size());
  if (!parse_sfen(sfen, p, &side, &error)) return false;
  Move m;
  return decode_usi_move(usi, side, p, &m) && is_legal_by_rules(side, p, m);
}

// The lowest level plays legal moves only, varies in a quiet position (the test
// weights are material alone, so many moves are as good), still takes a rook left
// hanging and always plays a mate at once; full strength plays one move every time.
TEST(UsiPlayOptions, LowSkillLevelVariesButKeepsWhatIsPlain) {
  EngineDirectory dir({.settings = STANDARD});
  enum class Expect { SEVERAL_MOVES, ONE_MOVE, THIS_MOVE };
  struct Case {
    const char* position;
    int level;
    Expect expect;
    const char* move = "";  // for THIS_MOVE
  };
  const char* quiet = "position sfen lnsgkgsnl/1r5b1/ppppppppp/9/9/2P6/PP1PPPPPP/1B5R1/LNSGKGSNL w - 2";
  const Case cases[] = {
      {quiet, 0, Expect::SEVERAL_MOVES},
      {quiet, 20, Expect::ONE_MOVE},
      {"position sfen 4k4/9/9/9/4r4/9/9/4R4/4K4 b - 1", 0, Expect::THIS_MOVE, "5h5e"},
      {"position sfen 4k4/9/4P4/9/9/9/9/9/4K4 b G 1", 0, Expect::THIS_MOVE, "G*5b"},
  };
  constexpr int TRIES = 12;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.position) + " level " + std::to_string(c.level));
    EngineProcess engine(dir.path());
    handshake(engine, {"USI_OwnBook value false", "SkillLevel value " + std::to_string(c.level)});
    std::vector<std::string> moves;
    for (int i = 0; i < TRIES; ++i) {
      engine.send("usinewgame");
      const Answer a = ask(engine, c.position, "go nodes 20000");
      EXPECT_TRUE(legal_in(c.position, a.move)) << a.move;
      if (std::find(moves.begin(), moves.end(), a.move) == moves.end()) moves.push_back(a.move);
    }
    switch (c.expect) {
      case Expect::SEVERAL_MOVES:
        EXPECT_GE(moves.size(), 2u) << ::testing::PrintToString(moves);
        break;
      case Expect::ONE_MOVE:
        EXPECT_EQ(moves.size(), 1u) << ::testing::PrintToString(moves);
        break;
      case Expect::THIS_MOVE:
        EXPECT_EQ(moves, std::vector<std::string>{c.move});
        break;
    }
    engine.send("quit");
    EXPECT_EQ(engine.wait_exit(), std::optional<int>(0));
  }
}

// Below full strength the move still waits for "ponderhit" or "stop", however soon its
// node budget is spent, and "go infinite" analyses at full strength until "stop".
TEST(UsiPlayOptions, LowSkillLevelPondersAndAnalysesUntilTold) {
  EngineDirectory dir({.settings = STANDARD});
  const std::string position = "position sfen lnsgkgsnl/1r5b1/pppppp1pp/6p2/9/2P4P1/PP1PPPP1P/1B5R1/LNSGKGSNL w - 4";
  EngineProcess engine(dir.path());
  handshake(engine, {"USI_OwnBook value false", "SkillLevel value 0"});
  engine.send("usinewgame");
  for (const char* release : {"ponderhit", "stop"}) {
    SCOPED_TRACE(release);
    engine.send(position);
    engine.send("go ponder btime 0 wtime 0 byoyomi 1000");
    std::vector<std::string> lines;
    EXPECT_FALSE(engine.read_until("bestmove ", &lines, EngineProcess::Duration(500)));
    engine.send(release);
    const std::optional<std::string> best = engine.read_until("bestmove ", &lines);
    ASSERT_TRUE(best);
    EXPECT_TRUE(legal_in(position, best->substr(9, best->find(' ', 9) == std::string::npos
                                                        ? std::string::npos
                                                        : best->find(' ', 9) - 9)))
        << *best;
  }
  engine.send(position);
  engine.send("go infinite");
  std::vector<std::string> lines;
  EXPECT_FALSE(engine.read_until("bestmove ", &lines, EngineProcess::Duration(1000)));
  engine.send("stop");
  ASSERT_TRUE(engine.read_until("bestmove ", &lines));
  uint64_t most = 0;
  for (const std::string& l : lines) {
    const size_t at = l.find(" nodes ");
    if (at != std::string::npos) most = std::max<uint64_t>(most, std::stoull(l.substr(at + 7)));
  }
  EXPECT_GT(most, 5000u);  // level 0 alone stops at a few hundred
  engine.send("quit");
  EXPECT_EQ(engine.wait_exit(), std::optional<int>(0));
}
}  // namespace
