#include "tools/datagen/labeller.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "osl/numEffectState.h"
#include "osl/usi.h"
#include "tools/datagen/relabel.h"
#include "tools/datagen/test_weights.h"

// The committed sample was labelled by the same search from a cleared table
// per game; every label must come out identical, mates included.
TEST(Labeller, RelabelsTheSampleIdentically) {
  load_weights_once();
  std::ifstream file(MURAVO_SOURCE_DIR "/tests/data/labelled-sample.txt");
  ASSERT_TRUE(file);
  std::stringstream in;
  in << file.rdbuf() << "1\t7g7f 7g7f\t0 29 29\n";  // a move libosl must refuse, not crash on
  Labeller labeller;
  const RelabelStats s = relabel_games(in, -1, labeller, [](const RelabelStats&) {});
  EXPECT_EQ(s.games, 41);
  EXPECT_EQ(s.skipped, 1);
  EXPECT_EQ(s.first_error, "libosl rejects move 2 '7g7f'");
  EXPECT_EQ(s.identical, s.positions) << "max difference " << s.max_abs_diff;
}

// Games without labels (other engines' games) come out as the sample was made:
// the same labels, in the labelled-games format the packer reads; a game with a
// move libosl refuses is left out whole, and a line without moves is refused.
TEST(Labeller, LabelsUnlabelledGamesAsTheSampleWasLabelled) {
  load_weights_once();
  std::ifstream file(MURAVO_SOURCE_DIR "/tests/data/labelled-sample.txt");
  ASSERT_TRUE(file);
  std::string sample, line;
  std::stringstream in;
  int lines = 0;
  while (std::getline(file, line)) {
    sample += line + "\n";
    in << line.substr(0, line.rfind('\t')) << "\n";  // RESULT<TAB>MOVES only
    if (++lines == 1) in << "1\t7g7f 7g7f\n" << "2\t7g7f\n" << "no tab here\n";
  }
  std::stringstream out;
  Labeller labeller;
  const RelabelStats s = label_games(in, out, labeller, [](const RelabelStats&) {});
  EXPECT_EQ(s.games, lines);
  EXPECT_EQ(s.skipped, 3);
  EXPECT_EQ(s.first_error, "libosl rejects move 2 '7g7f'");
  EXPECT_EQ(out.str(), sample);
}

// Relabelling the same position after other searches must not change its label:
// the hash table of a game may only cache, never alter, values.
TEST(Labeller, NewGameMakesLabelsIndependentOfEarlierSearches) {
  load_weights_once();
  const osl::NumEffectState target = osl::usi::makeState(
      "startpos moves 7g7f 3c3d 8h2b+ 3a2b 2g2f 8c8d 2f2e 8d8e B*4e");
  Labeller labeller;
  labeller.new_game();
  const int fresh = labeller.label(target);
  labeller.new_game();
  for (const char* line : {"startpos moves 2g2f", "startpos moves 7g7f 3c3d 8h2b+", "startpos moves 5g5f 5c5d"})
    labeller.label(osl::usi::makeState(line));
  labeller.new_game();
  EXPECT_EQ(labeller.label(target), fresh);
}

TEST(Labeller, CentipawnsRoundAndClampMates) {
  const struct {
    int osl;
    int cp;
  } cases[] = {{0, 0}, {21760, 100}, {-21760, -100}, {108, 0}, {109, 1}, {-109, -1},
               {21760 * 300, 30000}, {-250000000, -30000}, {250000000, 30000}};
  for (const auto& c : cases) EXPECT_EQ(centipawns_from_osl(c.osl), c.cp) << c.osl;
}
