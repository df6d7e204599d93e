// libosl's quiescence value of a position, as the labels of the self-play data
// were made: depth 4 over the learned evaluation, one hash table per game.
#pragma once
#include <memory>
#include <string>

namespace osl {
class NumEffectState;
}

// Mates and values beyond this many centipawns are reported as +-kMateLabel.
constexpr int kMateLabel = 30000;

class Labeller {
 public:
  Labeller();
  ~Labeller();
  Labeller(const Labeller&) = delete;
  Labeller& operator=(const Labeller&) = delete;

  // Loads libosl's tables and gpsshogi-data's evaluation weights once for the
  // whole process; false with a reason in `error` when they are missing.
  // Call before any labelling.
  static bool load_weights(std::string* error);
  static const char* weights_path();

  // Forgets the hash table: call before the first position of each game so
  // that labels do not depend on what was searched before.
  void new_game();
  // Quiescence value of `state` in libosl's units, BLACK's view.
  int raw_value(const osl::NumEffectState& state);
  // The same in centipawns (pawn = 100), clamped to +-kMateLabel.
  int label(const osl::NumEffectState& state);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// libosl's value converted to centipawns, clamped to +-kMateLabel.
int centipawns_from_osl(int value);
