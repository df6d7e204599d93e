#include "game/time_manager.h"

#include <gtest/gtest.h>

#include "position/piece.h"

namespace {
constexpr int32_t MARGIN = 100;

GoRequest clock_of(int64_t own, int64_t byoyomi, int64_t increment) {
  GoRequest go;
  go.btime = own;
  go.wtime = 1;  // the other side's clock plays no part
  go.byoyomi = byoyomi;
  go.binc = increment;
  return go;
}

// The hard limit never passes what the clock allows less the margin (or half of
// what it allows, when the margin is larger), and the soft one never the hard one.
TEST(AllocateTime, StaysInsideTheClock) {
  const int64_t owns[] = {0, 50, 500, 3000, 60000, 600000, 36000000};
  const int64_t extras[] = {0, 100, 1000, 10000};
  for (int32_t ply : {0, 40, 200})
    for (int64_t own : owns)
      for (int64_t extra : extras)
        for (bool byoyomi : {true, false}) {
          if (own == 0 && extra == 0) continue;
          const GoRequest go = byoyomi ? clock_of(own, extra, 0) : clock_of(own, 0, extra);
          const TimeBudget b = allocate_time(go, BLACK, ply, MARGIN);
          const int64_t allowed = own + (byoyomi ? extra : 0);
          SCOPED_TRACE(testing::Message() << "own " << own << (byoyomi ? " byoyomi " : " inc ") << extra);
          EXPECT_GE(b.soft_ms, 1);
          EXPECT_LE(b.soft_ms, b.hard_ms);
          EXPECT_LE(b.hard_ms, std::max<int64_t>(allowed - MARGIN, std::max<int64_t>(allowed / 2, 1)));
        }
}

TEST(AllocateTime, TypicalClocks) {
  struct Case {
    const char* name;
    GoRequest go;
    int32_t soft_ms, hard_ms;
  };
  GoRequest movetime;
  movetime.movetime = 2000;
  GoRequest infinite = clock_of(60000, 1000, 0);
  infinite.infinite = true;
  const Case cases[] = {
      // The byoyomi is used to its end; the search stops at the margin.
      {"byoyomi only", clock_of(0, 1000, 0), 900, 900},
      // An even part of 60 s over 50 moves, three times that at most.
      {"sudden death", clock_of(60000, 0, 0), 720, 3500},
      {"Fischer", clock_of(10000, 0, 1000), 720, 1500},
      {"movetime", movetime, 1900, 1900},
      {"no clock", GoRequest{}, NO_TIME_LIMIT, NO_TIME_LIMIT},
      {"infinite", infinite, NO_TIME_LIMIT, NO_TIME_LIMIT},
  };
  for (const Case& c : cases) {
    const TimeBudget b = allocate_time(c.go, BLACK, 0, MARGIN);
    EXPECT_EQ(b.soft_ms, c.soft_ms) << c.name;
    EXPECT_EQ(b.hard_ms, c.hard_ms) << c.name;
  }
  // WHITE reads its own fields.
  GoRequest white = clock_of(1, 0, 0);
  white.wtime = 60000;
  EXPECT_EQ(allocate_time(white, WHITE, 0, MARGIN).hard_ms, 3500);
}
}  // namespace
