/*
 * Shared helpers for the fuzz targets: one-time table set-up, a scratch file for loaders that take
 * a path, and checks that abort so the fuzzer records the input. Replaying games combines these
 * checks, testing each move's legality before making it and the position's invariants after.
 */
#include "fuzz/fuzz_support.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "movegen/geometry.h"
#include "movegen/legal.h"
#include "position/keys.h"
#include "position/make_move.h"
#include "position/position_ok.h"
#include "position/start_position.h"

void fuzz_init_tables() {
  static const bool done = [] {
    init_geometry();
    generate_hash_keys(DEFAULT_KEY_SEED);
    return true;
  }();
  (void)done;
}

// Every call in a process overwrites the same file, so finish with one input before passing the
// next; the returned pointer stays valid.
const char* fuzz_file(const uint8_t* data, size_t size) {
  static const std::string path = [] {
    const char* dir = std::getenv("TMPDIR");
    static std::string name =
        std::string(dir && *dir ? dir : "/tmp") + "/muravo-fuzz-" + std::to_string(::getpid());
    // Registered after the name is constructed, so at exit this runs before the string's
    // destructor.
    std::atexit([] { std::remove(name.c_str()); });
    return name;
  }();
  std::FILE* f = std::fopen(path.c_str(), "wb");
  fuzz_require(f != nullptr, "scratch file cannot be written");
  if (size > 0) fuzz_require(std::fwrite(data, 1, size, f) == size, "scratch file write");
  std::fclose(f);
  return path.c_str();
}

void fuzz_check_position(const Position& p, const char* where) {
  if (const char* broken = position_is_ok(p)) {
    std::fprintf(stderr, "position invariant \"%s\" broken after %s\n", broken, where);
    std::abort();
  }
}

void fuzz_require(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "fuzz check failed: %s\n", what);
  std::abort();
}

void fuzz_replay_games(const std::vector<GameRecord>& games) {
  for (const GameRecord& game : games) {
    fuzz_require(!game.moves.empty(), "games without moves are left out");
    fuzz_require(game.winner == NO_WINNER || game.winner == BLACK || game.winner == WHITE, "winner");
    Position p;
    set_start_position(p);
    int side = BLACK;
    for (const Move& m : game.moves) {
      fuzz_require(is_legal_by_rules(side, p, m), "a returned game move is legal");
      // The legality test above needs the position before the move, so this order matters.
      make_move(side, p, m);
      fuzz_check_position(p, "a returned game move");
      side = 1 - side;
    }
  }
}
