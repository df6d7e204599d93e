// The folder as shipped (executable, compact weights, keys, setting.txt) through
// the engine binary: the first start makes fv.bin and param.h_ as expand-weights
// does and says so; later starts use them; weights from an older compact file
// are remade; a folder that cannot be written plays from memory, as well as
// from the file; two engines starting together both get whole files.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "eval/compact_weights.h"
#include "eval/factors.h"
#include "eval/shipped_weights.h"
#include "tests/support/engine_process.h"

namespace {
namespace fs = std::filesystem;

constexpr const char* SEARCH_POSITION = "position startpos moves 7g7f 3c3d";

std::string source_file(const std::string& name) { return std::string(MURAVO_SOURCE_DIR) + "/data/" + name; }

// A shipped folder: keys, the compact weights, the standard mode; no fv.bin.
EngineDirectory::Options shipped() {
  EngineDirectory::Options o;
  o.weights = false;
  o.settings = "Muravo\nUSI\n";
  return o;
}

void add_compact_weights(const EngineDirectory& dir) {
  fs::copy_file(source_file(COMPACT_WEIGHT_FILE), dir.file(COMPACT_WEIGHT_FILE));
}

// What expand-weights writes from the shipped compact file (made once per process,
// in a folder of its own: a TempDir would take the test's name and folder).
const std::string& expanded_by_tool(const std::string& name) {
  static const std::pair<std::string, std::string> files = [] {
    const fs::path out = fs::temp_directory_path() / ("muravo-expand-weights-" + std::to_string(::getpid()));
    fs::create_directories(out);
    const std::string command = std::string("\"") + MURAVO_TOOLS + "\" expand-weights \"" +
                                (out / "fv.bin").string() + "\" --weights \"" + source_file(COMPACT_WEIGHT_FILE) +
                                "\" --sums \"" + source_file("learned-weights.sha256") + "\" 2>/dev/null";
    EXPECT_EQ(std::system(command.c_str()), 0);
    std::pair<std::string, std::string> made{file_text((out / "fv.bin").string()),
                                             file_text((out / "param.h_").string())};
    fs::remove_all(out);
    return made;
  }();
  return name == "fv.bin" ? files.first : files.second;
}

struct Start {
  std::vector<std::string> before_usiok;  // the lines between "usi" and "usiok"
  bool ready = false;
};

Start handshake(EngineProcess& engine) {
  Start s;
  engine.send("usi");
  const bool usiok = engine.read_until("usiok", &s.before_usiok).has_value();
  engine.send("isready");
  s.ready = usiok && engine.read_until("readyok").has_value();
  return s;
}

bool has_line(const std::vector<std::string>& lines, const std::string& prefix, const std::string& part) {
  for (const std::string& l : lines)
    if (l.starts_with(prefix) && l.find(part) != std::string::npos) return true;
  return false;
}

// The last "score ... pv ..." of a fixed-depth search, and the move answered.
std::string search(EngineProcess& engine) {
  engine.send(SEARCH_POSITION);
  engine.send("go depth 4");
  std::vector<std::string> lines;
  const std::optional<std::string> best = engine.read_until("bestmove ", &lines);
  if (!best) return "(no bestmove)";
  std::string score;
  for (const std::string& l : lines)
    if (l.starts_with("info ") && l.find(" score ") != std::string::npos) {
      // Score, nodes and line; time and speed vary from run to run.
      const size_t from = l.find(" score "), nps = l.find(" nps "), pv = l.find(" pv ");
      score = l.substr(from, (nps == std::string::npos ? pv : nps) - from) +
              (pv == std::string::npos ? "" : l.substr(pv));
    }
  return score + " | " + *best;
}

std::vector<std::string> temporary_files(const EngineDirectory& dir) {
  std::vector<std::string> found;
  for (const auto& entry : fs::directory_iterator(dir.path()))
    if (entry.path().filename().string().find(".tmp") != std::string::npos) found.push_back(entry.path().string());
  return found;
}

TEST(ShippedFolderSlow, FirstStartMakesTheFilesLaterStartsUseThem) {
  EngineDirectory dir(shipped());
  add_compact_weights(dir);
  // Left by an engine stopped while making the file long ago, and by one making it now.
  dir.write("fv.bin.tmp-abandoned", "part");
  fs::last_write_time(dir.file("fv.bin.tmp-abandoned"), fs::file_time_type::clock::now() - std::chrono::hours(1));
  dir.write("fv.bin.tmp-in-progress", "part");
  {
    EngineProcess engine(dir.path());
    const Start first = handshake(engine);
    ASSERT_TRUE(first.ready);
    EXPECT_TRUE(has_line(first.before_usiok, "info string", "making fv.bin"));
    EXPECT_NE(engine.error_text().find("muravo: made fv.bin"), std::string::npos) << engine.error_text();
    EXPECT_NE(search(engine).find("bestmove "), std::string::npos);
  }
  ASSERT_EQ(fs::file_size(dir.file("fv.bin")), 207500632u);
  EXPECT_TRUE(dir.read("fv.bin") == expanded_by_tool("fv.bin"));
  EXPECT_EQ(dir.read("param.h_"), expanded_by_tool("param.h_"));
  EXPECT_EQ(temporary_files(dir), std::vector<std::string>{dir.file("fv.bin.tmp-in-progress")});

  const auto made_at = fs::last_write_time(dir.file("fv.bin"));
  EngineProcess engine(dir.path());
  const Start later = handshake(engine);
  ASSERT_TRUE(later.ready);
  EXPECT_FALSE(has_line(later.before_usiok, "info string", "fv.bin")) << later.before_usiok.back();
  EXPECT_EQ(engine.error_text().find("fv.bin"), std::string::npos) << engine.error_text();
  EXPECT_EQ(fs::last_write_time(dir.file("fv.bin")), made_at);
}

// Weights left by another version (a stamp of another compact file), a weight
// file cut short, a lost piece-value file: each is made again whole.
TEST(ShippedFolderSlow, WhatDoesNotMatchTheCompactFileIsMadeAgain) {
  EngineDirectory dir(shipped());
  add_compact_weights(dir);
  const auto start_once = [&] {
    EngineProcess engine(dir.path());
    const Start s = handshake(engine);
    EXPECT_TRUE(s.ready);
    return has_line(s.before_usiok, "info string", "making fv.bin");
  };
  ASSERT_TRUE(start_once());
  struct Case {
    const char* name;
    void (*spoil)(const EngineDirectory&);
  };
  const Case cases[] = {
      {"older weights", [](const EngineDirectory& d) {
         d.write("fv.bin.stamp", weight_stamp_text("the compact file of an older version"));
         fs::resize_file(d.file("fv.bin"), 0);
         fs::resize_file(d.file("fv.bin"), 207500632);
       }},
      {"cut short", [](const EngineDirectory& d) { fs::resize_file(d.file("fv.bin"), 1000); }},
      {"no piece values", [](const EngineDirectory& d) { fs::remove(d.file("param.h_")); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.spoil(dir);
    EXPECT_TRUE(start_once());
    EXPECT_TRUE(dir.read("fv.bin") == expanded_by_tool("fv.bin"));
    EXPECT_EQ(dir.read("param.h_"), expanded_by_tool("param.h_"));
    EXPECT_FALSE(start_once());
  }
  // A weight file no stamp claims is someone's own: used as it stands, never replaced.
  fs::remove(dir.file("fv.bin.stamp"));
  fs::resize_file(dir.file("fv.bin"), 0);
  fs::resize_file(dir.file("fv.bin"), 207500632);
  EXPECT_FALSE(start_once());
  EXPECT_FALSE(fs::exists(dir.file("fv.bin.stamp")));
  EXPECT_EQ(fs::file_size(dir.file("fv.bin")), 207500632u);
}

// A folder where nothing can be written (read-only, or a full disk cutting the
// write short) plays from memory, says so, leaves no partial file, and its
// search is the one the written files give, stage terms included.
TEST(ShippedFolderSlow, FolderThatCannotBeWrittenPlaysFromMemory) {
  // The shipped weights without their stage terms, and with a large tempo (a
  // stage file in the folder, stale, is not theirs).
  std::vector<int32_t> params;
  std::string error;
  ASSERT_TRUE(read_compact_weights(source_file(COMPACT_WEIGHT_FILE).c_str(), &params, &error)) << error;
  const FactorLayout& layout = factor_layout();
  std::fill(params.begin() + layout.group_begin[GROUP_STAGE], params.begin() + layout.group_begin[GROUP_COUNT], 0);
  // Not a TempDir: that takes the test's name, and so would every engine folder below.
  const std::string weights_path =
      (fs::temp_directory_path() / ("muravo-staged-weights-" + std::to_string(::getpid()))).string();
  const auto weights_text = [&]() {
    EXPECT_TRUE(write_compact_weights(weights_path.c_str(), params, &error)) << error;
    const std::string text = file_text(weights_path);
    fs::remove(weights_path);
    return text;
  };
  const std::string plain = weights_text();
  params[static_cast<size_t>(side_to_move_factor(0))] = 32 * 300;
  const std::string staged = weights_text();
  std::vector<std::string> searches;  // from the written files, without and with the terms
  for (const bool with_stage : {false, true}) {
    SCOPED_TRACE(with_stage ? "stage terms" : "no stage terms");
    const auto add_weights = [&](const EngineDirectory& dir) { dir.write(COMPACT_WEIGHT_FILE, with_stage ? staged : plain); };
    std::string from_file;
    {
      EngineDirectory dir(shipped());
      add_weights(dir);
      EngineProcess engine(dir.path());
      ASSERT_TRUE(handshake(engine).ready);
      from_file = search(engine);
      EXPECT_EQ(fs::exists(dir.file("stage.txt")), with_stage);
      searches.push_back(from_file);
    }
    enum class Fault { READ_ONLY, DISK_FULL };
    for (const Fault fault : {Fault::READ_ONLY, Fault::DISK_FULL}) {
      if (fault == Fault::READ_ONLY && ::geteuid() == 0) continue;  // root writes anyway
      SCOPED_TRACE(fault == Fault::READ_ONLY ? "read-only" : "disk full");
      EngineDirectory::Options options = shipped();
      options.log_directory = false;
      EngineDirectory dir(options);
      add_weights(dir);
      if (with_stage) dir.write("stage.txt", "tempo 1\n");
      if (fault == Fault::READ_ONLY) fs::permissions(dir.path(), fs::perms::owner_write, fs::perm_options::remove);
      {
        EngineProcess engine(dir.path(), {}, fault == Fault::DISK_FULL ? 1 << 20 : 0);
        const Start s = handshake(engine);
        ASSERT_TRUE(s.ready);
        EXPECT_TRUE(has_line(s.before_usiok, "info string", "playing with the weights in memory"));
        EXPECT_EQ(search(engine), from_file);
      }
      fs::permissions(dir.path(), fs::perms::owner_write, fs::perm_options::add);
      EXPECT_FALSE(fs::exists(dir.file("fv.bin")));
      EXPECT_FALSE(fs::exists(dir.file("fv.bin.stamp")));
      EXPECT_TRUE(temporary_files(dir).empty());
    }
  }
  ASSERT_EQ(searches.size(), 2u);
  EXPECT_NE(searches[0], searches[1]);  // the terms count
}

// Two engines on their first start in one folder at the same moment: both play,
// and the files left are whole.
TEST(ShippedFolderSlow, TwoFirstStartsAtOnceLeaveWholeFiles) {
  EngineDirectory dir(shipped());
  add_compact_weights(dir);
  {
    EngineProcess a(dir.path()), b(dir.path());
    a.send("usi");
    b.send("usi");
    EXPECT_TRUE(a.read_until("usiok"));
    EXPECT_TRUE(b.read_until("usiok"));
    EXPECT_NE(search(a).find("bestmove "), std::string::npos);
    EXPECT_NE(search(b).find("bestmove "), std::string::npos);
  }
  EXPECT_TRUE(dir.read("fv.bin") == expanded_by_tool("fv.bin"));
  EXPECT_EQ(dir.read("param.h_"), expanded_by_tool("param.h_"));
  EXPECT_TRUE(temporary_files(dir).empty());
  EngineProcess again(dir.path());
  const Start s = handshake(again);
  EXPECT_TRUE(s.ready);
  EXPECT_FALSE(has_line(s.before_usiok, "info string", "fv.bin"));
}

// Without a usable compact file the engine behaves as before (fv.bin is required);
// one that cannot be used is named, and nothing is written.
TEST(ShippedFolderSlow, NoUsableCompactFileNoWeightFileStopsAsBefore) {
  const struct {
    const char* name;
    const char* compact;  // nullptr: no compact file
    const char* message;  // also on stderr
  } cases[] = {
      {"no compact file", nullptr, ""},
      {"not a compact file", "this is a text file\n", "learned-weights.mrw: not a compact weight file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EngineDirectory dir(shipped());
    if (c.compact) dir.write(COMPACT_WEIGHT_FILE, c.compact);
    EngineProcess engine(dir.path());
    engine.send("usi");
    EXPECT_EQ(engine.wait_exit(), 1);
    EXPECT_NE(engine.error_text().find(c.message), std::string::npos) << engine.error_text();
    EXPECT_NE(engine.error_text().find("cannot play without the weight file ./fv.bin"), std::string::npos);
    EXPECT_FALSE(fs::exists(dir.file("fv.bin")));
    EXPECT_FALSE(fs::exists(dir.file("fv.bin.stamp")));
  }
}
}  // namespace
