#include "bench/benchmark.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/bench_random.h"
#include "eval/incremental.h"
#include "movegen/geometry.h"
#include "search/counter_moves.h"
#include "search/search_thread.h"
#include "search/tt.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_keys.h"
#include "tests/support/test_weights.h"

namespace {
namespace fs = std::filesystem;

// benchmark() in a scratch working directory holding `records` (no records2.csa when
// null), after the start-up the program entry does; returns what it printed.
class BenchmarkTest : public ::testing::Test {
 protected:
  void TearDown() override {
    fs::current_path(saved_);
    use_default_test_keys();
  }
  std::string run(const char* records) {
    fs::current_path(temp_.path());
    if (records != nullptr) std::ofstream("records2.csa", std::ios::binary) << records;
    init_geometry();
    use_zero_test_weights();
    tt_clear();
    clear_eval_cache(main_search_thread.eval_cache);
    clear_counter_moves();
    ::testing::internal::CaptureStdout();
    benchmark();
    std::fflush(stdout);
    return ::testing::internal::GetCapturedStdout();
  }

  fs::path saved_ = fs::current_path();
  TempDir temp_;
};

TEST_F(BenchmarkTest, SamplesFollowTheGeneratorAndAnIllegalMoveEndsItsGame) {
  // Game 1: the first default game. Game 2: the first 80 moves of the second, its 31st
  // replaced by a well-formed move that is not legal (from 5e to 5e).
  std::ifstream in(MURAVO_SOURCE_DIR "/data/records2.csa");
  std::string header, game_1, game_2;
  std::getline(in, header);
  std::getline(in, game_1);
  std::getline(in, header);
  std::getline(in, game_2);
  ASSERT_GE(game_2.size(), 80u * 6);
  game_2.resize(80 * 6);
  game_2.replace(30 * 6, 6, "5555FU");
  const std::string records = "0 0\n" + game_1 + "\n0 0\n" + game_2 + "\n";

  // The expected searches: one per draw divisible by 50, draws made before each move
  // up to the illegal one.
  const int draws_1 = static_cast<int>(game_1.size() / 6);
  const int draws_2 = 31;
  BenchRandom random(0);
  int samples = 0;
  for (int i = 0; i < draws_1 + draws_2; ++i) samples += random.next() % 50 == 0;
  ASSERT_GT(samples, 0);

  const std::string out = run(records.c_str());
  const size_t dots = out.find_first_not_of('.');
  ASSERT_NE(dots, std::string::npos) << out;
  EXPECT_EQ(static_cast<int>(dots), samples) << out;
  ASSERT_EQ(out.compare(dots, 5, "node="), 0) << out;
  EXPECT_GT(std::strtol(out.c_str() + dots + 5, nullptr, 10), 0);
  EXPECT_EQ(out.back(), '\n');
}

TEST_F(BenchmarkTest, WithoutRecordsCountsNothing) { EXPECT_EQ(run(nullptr), "node=0\n"); }
}  // namespace
