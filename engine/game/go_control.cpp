#include "game/go_control.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>

#include "game/settings.h"
#include "game/time_manager.h"
#include "search/control.h"

namespace {
std::mutex control_lock;
std::condition_variable released;
GoRequest request;
int32_t margin = 0;
// Atomic for the searches that poll it without the lock (go_control_stop_flag).
std::atomic<bool> stopped{false};
bool ponder_hit = false;
uint32_t clock_start = 0;  // tick count from which the clock runs
bool armed = false;        // the search runs with the limits set
int search_side = 0;
int32_t search_ply = 0;

// Sets the search's limits from the request; under control_lock.
void apply_limits() {
  if (stopped) {
    search_control.stop.store(1, std::memory_order_relaxed);
    return;
  }
  if (engine_mode != MODE_STANDARD) return;
  if (request.ponder && !ponder_hit) {
    search_control.time_limit_ms = NO_TIME_LIMIT;
    search_control.iteration_time_limit_ms = NO_TIME_LIMIT;
    return;
  }
  const TimeBudget budget = allocate_time(request, search_side, search_ply, margin);
  // The limits count from the start of the search; the clock from clock_start.
  const int64_t offset = static_cast<int32_t>(clock_start - request.start_tick);
  auto shifted = [offset](int32_t ms) {
    return ms == NO_TIME_LIMIT ? NO_TIME_LIMIT : static_cast<int32_t>(std::min<int64_t>(ms + offset, NO_TIME_LIMIT - 1));
  };
  search_control.iteration_time_limit_ms = shifted(budget.soft_ms);
  search_control.time_limit_ms = shifted(budget.hard_ms);
}
}  // namespace

void go_control_begin(const GoRequest& go) {
  std::lock_guard<std::mutex> lock(control_lock);
  request = go;
  if (engine_mode != MODE_STANDARD) {
    // The tournament modes answer every "go" within their own budget.
    request.infinite = false;
    request.ponder = false;
  }
  margin = usi_margin_ms;
  stopped = false;
  ponder_hit = false;
  armed = false;
  clock_start = go.start_tick;
}

void go_control_arm(int side, int32_t game_ply) {
  std::lock_guard<std::mutex> lock(control_lock);
  search_side = side;
  search_ply = game_ply;
  armed = true;
  // Read by the search on this thread alone, so it is set here (and lowered for a
  // SkillLevel below full strength, on the same thread, before the search).
  if (engine_mode == MODE_STANDARD)
    search_control.node_limit = request.nodes > 0 && request.nodes < INT32_MAX ? static_cast<int32_t>(request.nodes) : 0;
  apply_limits();
}

void go_control_stop() {
  {
    std::lock_guard<std::mutex> lock(control_lock);
    stopped = true;
    if (armed) apply_limits();
  }
  released.notify_all();
}

bool go_control_stopped() {
  std::lock_guard<std::mutex> lock(control_lock);
  return stopped;
}

void go_control_ponderhit(uint32_t now) {
  {
    std::lock_guard<std::mutex> lock(control_lock);
    if (!request.ponder || ponder_hit) return;
    ponder_hit = true;
    clock_start = now;
    if (armed) apply_limits();
  }
  released.notify_all();
}

void go_control_wait_release() {
  std::unique_lock<std::mutex> lock(control_lock);
  armed = false;
  released.wait(lock, [] { return stopped || !(request.infinite || (request.ponder && !ponder_hit)); });
}

const std::atomic<bool>* go_control_stop_flag() { return &stopped; }

int32_t go_control_soft_ms(int side, int32_t game_ply) {
  std::lock_guard<std::mutex> lock(control_lock);
  if (engine_mode != MODE_STANDARD || request.infinite || (request.ponder && !ponder_hit)) return NO_TIME_LIMIT;
  return allocate_time(request, side, game_ply, margin).soft_ms;
}
