// The command line refuses what it cannot use, with a message, before any work.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>

// Exit status 2 stands for arguments refused as they are read, 1 for well-formed arguments naming
// a file or folder that cannot be used. The walk row with both --every 0 and an --out in a missing
// folder expects 2, so a bad argument must win over an unusable path.
TEST(DatagenCommandLine, RefusesBadArgumentsWithAStatus) {
  const std::string sample = MURAVO_SOURCE_DIR "/tests/data/labelled-sample.txt";
  const struct {
    std::string args;
    int status;
  } cases[] = {
      {"", 2},
      {"frob", 2},
      {"relabel", 2},
      {"relabel " + sample + " --games", 2},
      {"relabel " + sample + " --games -1", 2},
      {"relabel " + sample + " --games 12x", 2},
      {"relabel /nonexistent/games.txt", 1},
      {"walk " + sample, 2},
      {"walk " + sample + " --out /dev/null --threads 0", 2},
      {"walk " + sample + " --out /dev/null --seed 99999999999999999999999", 2},
      {"walk " + sample + " --out /dev/null --length", 2},
      {"walk " + sample + " --out /nonexistent/dir/out.txt --every 0", 2},
      {"walk /nonexistent/games.txt --out /dev/null", 1},
      {"selfplay --out /tmp/x", 2},
      {"selfplay --out /tmp/x --games 0", 2},
      {"selfplay --out /tmp/x --games 2 --nodes 0", 2},
      {"selfplay --out /tmp/x --games 2 --rank 2 --ranks 2", 2},
      {"selfplay --out /tmp/x --games 2 --rank 0 --ranks 2 --merge /tmp/x.shard", 2},
      {"selfplay --out /tmp/x --games 2 --book", 2},
      {"selfplay --out /nonexistent-dir/sub --games 1 --fv /nonexistent/fv.bin", 1},
      {"selfplay --out /nonexistent-dir/sub --games 1 --book /nonexistent/book.bin", 1},
      {"merge /tmp", 2},
      {"merge /tmp --out /dev/null --games x", 2},
      {"merge /nonexistent/dir --out /dev/null", 1},
  };
  for (const auto& c : cases) {
    // The redirections come after the row's arguments and silence both streams, so a row checks
    // the status alone, not the wording of the message. The empty row runs the program with no
    // arguments at all.
    const int raw = std::system((std::string(MURAVO_DATAGEN) + " " + c.args + " 2>/dev/null >/dev/null").c_str());
    // std::system gives back a wait status, and WEXITSTATUS has a meaning only when WIFEXITED
    // holds, so this check has to come first.
    ASSERT_TRUE(WIFEXITED(raw)) << c.args;
    EXPECT_EQ(WEXITSTATUS(raw), c.status) << c.args;
  }
}
