/*
 * Feeds "position startpos" lines to set_position and compares the root position with one built
 * from the moves that should have been kept. The rows run one after another on the same global
 * game state, so each also shows that nothing of the previous line's game remains. The game's
 * other globals are given marked values first, to show that the command leaves them alone.
 */
#include "eval/inaniwa.h"
#include "game/think.h"
#include "position/game_state.h"
#include "usi/set_position.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "movegen/geometry.h"
#include "position/position_ok.h"
#include "tests/support/test_keys.h"
#include "tests/support/test_positions.h"

namespace {
// Sets up the test keys and the geometry tables before each test, so that no test depends on
// another having run first.
class SetPosition : public ::testing::Test {
 protected:
  void SetUp() override {
    use_default_test_keys();
    init_geometry();
  }
};

// Every line leaves a sound root position: the moves up to the first bad or
// missing word, game_ply their number; inaniwa_mode and the clock untouched.
TEST_F(SetPosition, ReplaysUpToTheFirstBadWord) {
  struct Case {
    const char* line;
    std::vector<std::string> kept;
  };
  // `kept` lists the moves that must survive. In "5i5h 5a5b 5h5a" the third move is no king step,
  // so two are kept and game_ply is 2. Unpromoted moves such as 8h2b and 7d7c are legal and stay,
  // but a pawn moving to 7a without promoting ends the replay, and a lower-case drop letter is
  // accepted.
  const Case cases[] = {
      {"position startpos", {}},
      {"position startpos moves", {}},
      {"position startpos moves ", {}},
      {"position startpos moves 7g7f 3c3d", {"7g7f", "3c3d"}},
      {"position startpos moves 7g7f  3c3d", {"7g7f"}},  // an empty word ends the replay
      {"position startpos moves 7g7f 3c3d\n", {"7g7f", "3c3d"}},
      {"position startpos moves 7g7f 3c3d 8h2b 3a2b B*5e", {"7g7f", "3c3d", "8h2b", "3a2b", "B*5e"}},
      {"position startpos moves 7g7f 3c3d 8h2b+ 3a2b B*5e", {"7g7f", "3c3d", "8h2b+", "3a2b", "B*5e"}},
      {"position startpos moves 7g7f 3c3d 8h2b 3a2b b*5e", {"7g7f", "3c3d", "8h2b", "3a2b", "b*5e"}},
      {"position startpos moves 7g7f 3c3d 8h2b 3a2b K*5e", {"7g7f", "3c3d", "8h2b", "3a2b"}},
      {"position startpos moves 7g7f 3c3d 8h2b 3a2b R*5e", {"7g7f", "3c3d", "8h2b", "3a2b"}},
      {"position startpos moves 5i5h 5a5b 5h5a", {"5i5h", "5a5b"}},
      {"position startpos moves 7g7f 3c3d 2h2c", {"7g7f", "3c3d"}},
      {"position startpos moves 7g7f 3c3d 9i9a", {"7g7f", "3c3d"}},
      {"position startpos moves 7g7f 3c3d 7f7e 4a4b 7e7d 4b4a 7d7c", {"7g7f", "3c3d", "7f7e", "4a4b", "7e7d", "4b4a", "7d7c"}},
      {"position startpos moves 7g7f 3c3d 7f7e 4a4b 7e7d 4b4a 7d7c+ 4a4b 7c8b 4b4a 8b9a", {"7g7f", "3c3d", "7f7e", "4a4b", "7e7d", "4b4a", "7d7c+", "4a4b", "7c8b", "4b4a", "8b9a"}},
      {"position startpos moves 7g7f 3c3d 7f7e 4a4b 7e7d 4b4a 7d7c 4a4b 7c7b 4b4a 7b7a", {"7g7f", "3c3d", "7f7e", "4a4b", "7e7d", "4b4a", "7d7c", "4a4b", "7c7b", "4b4a"}},
      {"position startpos moves 7g7f 3c3d 5i5h 2b5e 5h5g 5e7g", {"7g7f", "3c3d", "5i5h", "2b5e"}},  // 5h5g walks into the bishop
      {"position startpos moves \xff\xfe 7g7f", {}},
      {"position startpos moves 7g7f 3c3d 7g", {"7g7f", "3c3d"}},
      {"position startpos moves 7g7f 3c3d 7g7f+++", {"7g7f", "3c3d"}},
  };
  for (const Case& c : cases) {
    // Values other than 0, so that a reset inside set_position would be noticed as well as a
    // change.
    inaniwa_mode = 2;
    time_used_ms = 12345;
    set_position(c.line);
    SCOPED_TRACE(c.line);
    EXPECT_EQ(game_ply, static_cast<int32_t>(c.kept.size()));
    // The expected position is replayed from `kept` by the test helper, not by set_position, so
    // the two results are reached separately.
    EXPECT_TRUE(same_position(root_position, position_after_usi(c.kept)));
    // position_is_ok returns null for a sound position; otherwise its result is printed as the
    // reason.
    EXPECT_EQ(position_is_ok(root_position), nullptr) << position_is_ok(root_position);
    EXPECT_EQ(inaniwa_mode, 2);
    EXPECT_EQ(time_used_ms, 12345);
  }
  // These are globals shared with other tests in the same process, so the marked values must not
  // outlive this one.
  inaniwa_mode = 0;
  time_used_ms = 0;
}
}  // namespace
