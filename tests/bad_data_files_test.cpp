// The engine's data files missing, empty, cut short, too long, of the wrong kind,
// a directory or unreadable: a required file stops the engine with a message and a
// non-zero status; an optional one is reported and play goes on. The engine never
// writes over any of them. A book whose move is not legal where it is found is not
// followed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "game/book.h"
#include "position/make_move.h"
#include "position/position.h"
#include "position/start_position.h"
#include "tests/support/engine_process.h"
#include "tests/support/test_keys.h"

namespace {
namespace fs = std::filesystem;

enum class Fault { MISSING, EMPTY, CUT_SHORT, TOO_LONG, TEXT, DIRECTORY, UNREADABLE };

struct Case {
  const char* file;
  Fault fault;
  const char* message;  // part of the stderr text; "" when none is expected
};

// An empty book: one zero count per bucket of each side.
std::string empty_book() { return std::string(2 * 2 * (1 << 20), '\0'); }

// Puts `fault` in place of the directory's `file` (its sound content is `sound`).
void spoil(const EngineDirectory& dir, const std::string& file, const std::string& sound, Fault fault) {
  const fs::path path = dir.file(file);
  fs::remove(path);
  switch (fault) {
    case Fault::MISSING: break;
    case Fault::EMPTY: dir.write(file, ""); break;
    case Fault::CUT_SHORT: dir.write(file, sound.substr(0, sound.size() / 2)); break;
    case Fault::TOO_LONG: dir.write(file, sound + std::string(1000, '\x7f')); break;
    case Fault::TEXT: dir.write(file, "this is a text file\n"); break;
    case Fault::DIRECTORY: fs::create_directory(path); break;
    case Fault::UNREADABLE:
      dir.write(file, sound);
      fs::permissions(path, fs::perms::none);
      break;
  }
}

// The whole content of a regular file, or "" for anything else.
std::string content(const EngineDirectory& dir, const std::string& file) {
  return fs::is_regular_file(dir.file(file)) ? dir.read(file) : "";
}

// Root reads any file whatever its permissions.
bool permissions_are_enforced() { return ::geteuid() != 0; }

TEST(BadDataFiles, RequiredFilesStopTheEngineWithAMessage) {
  const std::string keys = [] {
    EngineDirectory dir;
    return dir.read("hashv.bin");
  }();
  const std::vector<Case> cases = {
      {"hashv.bin", Fault::MISSING, "No such file"},
      {"hashv.bin", Fault::EMPTY, "too short: 0 of 24320"},
      {"hashv.bin", Fault::CUT_SHORT, "too short: 12160 of 24320"},
      {"hashv.bin", Fault::TEXT, "too short"},
      {"hashv.bin", Fault::DIRECTORY, "Is a directory"},
      {"hashv.bin", Fault::UNREADABLE, "Permission denied"},
      {"fv.bin", Fault::MISSING, "No such file"},
      {"fv.bin", Fault::EMPTY, "has 0 bytes, expected 207500632"},
      {"fv.bin", Fault::TEXT, "has 20 bytes"},
      {"fv.bin", Fault::DIRECTORY, "Is a directory"},
      {"fv.bin", Fault::UNREADABLE, "Permission denied"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " fault " + std::to_string(static_cast<int>(c.fault)));
    if (c.fault == Fault::UNREADABLE && !permissions_are_enforced()) continue;
    EngineDirectory dir({.settings = "Tester\nTEST 3 500\n"});
    spoil(dir, c.file, c.file == std::string("hashv.bin") ? keys : "", c.fault);
    const std::string before = content(dir, c.file);
    EngineProcess engine(dir.path());
    engine.send("usi");  // the weights are loaded here; the keys at start-up
    const std::optional<int> status = engine.wait_exit();
    ASSERT_TRUE(status);
    EXPECT_NE(*status, 0);
    EXPECT_NE(engine.error_text().find(c.file), std::string::npos) << engine.error_text();
    EXPECT_NE(engine.error_text().find(c.message), std::string::npos) << engine.error_text();
    EXPECT_EQ(content(dir, c.file), before);
  }
}

TEST(BadDataFiles, OptionalFilesAreReportedAndPlayGoesOn) {
  const std::string book = empty_book();
  const std::string settings = "Tester\nTEST 3 500\n";
  const std::string params = "#define DPawn 90\n#define DLance 230\n";
  const std::vector<Case> cases = {
      {"book.bin", Fault::MISSING, ""},
      {"book.bin", Fault::EMPTY, "file ends inside bucket 0 of side 0"},
      {"book.bin", Fault::CUT_SHORT, "file ends inside bucket 524288 of side 0"},
      {"book.bin", Fault::TOO_LONG, "1000 bytes after the last bucket ignored"},
      {"book.bin", Fault::TEXT, "file ends inside bucket"},
      {"book.bin", Fault::DIRECTORY, "Is a directory"},
      {"book.bin", Fault::UNREADABLE, "Permission denied"},
      {"setting.txt", Fault::EMPTY, "is empty"},
      {"setting.txt", Fault::DIRECTORY, "Is a directory"},
      {"setting.txt", Fault::UNREADABLE, "Permission denied"},
      {"param.h_", Fault::EMPTY, "sets no value for DPawn, DLance"},
      {"param.h_", Fault::CUT_SHORT, "sets no value for DLance"},
      {"param.h_", Fault::TEXT, "sets no value for DPawn"},
      {"param.h_", Fault::DIRECTORY, "Is a directory"},
      {"param.h_", Fault::UNREADABLE, "Permission denied"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " fault " + std::to_string(static_cast<int>(c.fault)));
    if (c.fault == Fault::UNREADABLE && !permissions_are_enforced()) continue;
    EngineDirectory dir({.settings = settings});
    const std::string file = c.file;
    dir.write("param.h_", params);
    dir.write("book.bin", book);
    spoil(dir, file, file == "book.bin" ? book : file == "param.h_" ? params : settings, c.fault);
    const std::string before = content(dir, file);
    EngineProcess engine(dir.path());
    engine.send("usi");
    ASSERT_TRUE(engine.read_until("usiok"));
    engine.send("isready");
    ASSERT_TRUE(engine.read_until("readyok"));
    engine.send("usinewgame");
    engine.send("position startpos moves 7g7f");
    engine.send("go");
    EXPECT_TRUE(engine.read_until("bestmove "));
    engine.send("quit");
    EXPECT_EQ(engine.wait_exit(), std::optional<int>(0));
    EXPECT_NE(engine.error_text().find(c.message), std::string::npos) << engine.error_text();
    EXPECT_FALSE(has_sanitizer_report(engine.error_text())) << engine.error_text();
    EXPECT_EQ(content(dir, file), before);
  }
}
TEST(BadDataFiles, ABookMoveThatIsNotLegalIsSearchedInstead) {
  // After 7g7f the book names 5e5d for WHITE: there is no piece on 5e.
  use_default_test_keys();  // the keys of the engine directory's hashv.bin
  Position p;
  set_start_position(p);
  Move opening;
  opening.from = 56, opening.to = 47;  // 7g7f
  make_move(BLACK, p, opening);
  BookEntry bad;
  bad.key = position_key(p);
  bad.move.from = 40, bad.move.to = 31;  // 5e5d
  bad.weight = 1000;
  std::vector<BookEntry> entries[2];
  entries[WHITE].push_back(bad);
  replace_book(entries);
  EngineDirectory dir({.settings = "Tester\nTEST 3 500\n"});
  ASSERT_TRUE(write_book_file(dir.file("book.bin").c_str()));
  entries[WHITE].clear();
  replace_book(entries);

  EngineProcess engine(dir.path());
  engine.send("usi");
  ASSERT_TRUE(engine.read_until("usiok"));
  engine.send("usinewgame");
  engine.send("position startpos moves 7g7f");
  engine.send("go");
  const std::optional<std::string> answer = engine.read_until("bestmove ");
  ASSERT_TRUE(answer);
  const std::string reply = answer->substr(9);
  EXPECT_NE(reply, "5e5d");
  EXPECT_EQ(perft_check({"7g7f", reply}), 0) << reply;
  EXPECT_NE(engine.error_text().find("book move 5e5d is not legal"), std::string::npos) << engine.error_text();
  engine.send("quit");
  EXPECT_EQ(engine.wait_exit(), std::optional<int>(0));
}
}  // namespace
