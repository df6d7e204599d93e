/*
 * Makes new positions by playing random legal moves from positions of a game, keeping those moves
 * that do not cost the mover too much by the labeller's score. The two public functions differ in
 * where positions come from: one replays the game's moves, the other parses stored SFEN texts.
 * Both filter through maybe_walk_from, which runs walk_from as often as asked. One generator
 * serves all walks of a game in turn, so a change in the number of draws shifts each later walk of
 * that game.
 */
#include "tools/datagen/walk.h"

#include <cstdlib>
#include <exception>
#include <random>

#include "tools/datagen/labeller.h"
#include "tools/datagen/osl_game.h"
#include "tools/datagen/osl_sfen.h"

namespace {
// Labels are from BLACK's view; this turns one to the mover's, so 200 is -200 for WHITE.
int for_mover(osl::Player mover, int black_view) { return mover == osl::BLACK ? black_view : -black_view; }

// The state comes by value, so each walk starts afresh from the caller's position.
void walk_from(osl::NumEffectState state, int label, int ply, int64_t index, int result,
               const WalkOptions& options, Labeller& labeller, std::mt19937_64& rng,
               std::string* out, WalkCounts* counts) {
  for (int step = 0; step < options.length; ++step) {
    const std::vector<osl::Move> moves = osl_legal_moves(state);
    // No legal move ends the walk, and the modulo below needs a list that is not empty.
    if (moves.empty()) return;
    const osl::Player mover = state.turn();
    bool moved = false;
    for (int t = 0; t < options.tries && !moved; ++t) {
      osl::NumEffectState next = state;
      next.makeMove(moves[rng() % moves.size()]);
      const int next_label = labeller.label(next);
      ++counts->searches;
      // With label 100 and margin 300, BLACK may move to a label of -200 or more, WHITE to one of
      // 400 or less. As label follows the walk, the margin applies to each step, and losses can
      // add up over several.
      if (for_mover(mover, next_label) < for_mover(mover, label) - options.margin) continue;
      state = next;
      label = next_label;
      moved = true;
    }
    if (!moved) return;
    ++ply;
    // A mate is no position to learn a value from, nor to walk on from.
    if (std::abs(label) >= kMateLabel) return;
    // A position in check gets no line, but the walk goes on from it and the step is used up.
    if (state.inCheck()) continue;
    for (const std::string& field : {std::to_string(index), std::to_string(result), osl_sfen(state, ply + 1)}) {
      *out += field;
      *out += '\t';
    }
    *out += std::to_string(label);
    *out += '\n';
    ++counts->written;
  }
}

// Walks from one position of a game if the options start walks there.
void maybe_walk_from(const osl::NumEffectState& state, int label, int ply, int64_t index, int result,
                     const WalkOptions& options, Labeller& labeller, std::mt19937_64& rng, std::string* out,
                     WalkCounts* counts) {
  const int from_min = ply - options.min_ply;
  // With min_ply 16 and every 4, walks start at plies 16, 20, 24. The sign test is needed because
  // ply 12 gives -4, which also divides evenly. options.every must not be 0.
  if (from_min < 0 || from_min % options.every != 0 || std::abs(label) >= kMateLabel || state.inCheck()) return;
  ++counts->starts;
  for (int w = 0; w < options.walks_per_position; ++w)
    walk_from(state, label, ply, index, result, options, labeller, rng, out, counts);
}

bool walk_game_steps(const LabelledGame& game, int64_t index, const WalkOptions& options,
                     Labeller& labeller, std::string* out, WalkCounts* counts, std::string* error) {
  std::mt19937_64 rng(options.seed + static_cast<uint64_t>(index));
  labeller.new_game();
  osl::NumEffectState state((osl::SimpleState(osl::HIRATE)));
  for (size_t ply = 0;; ++ply) {
    // The final position is walked from too, before the loop returns, so game.labels must hold one
    // entry more than game.moves.
    maybe_walk_from(state, game.labels[ply], static_cast<int>(ply), index, game.result, options, labeller, rng,
                    out, counts);
    if (ply == game.moves.size()) return true;
    if (!play_osl_move(game.moves[ply], state)) {
      *error = "libosl rejects move " + std::to_string(ply + 1) + " '" + std::string(game.moves[ply]) + "'";
      return false;
    }
  }
}
bool walk_positions_steps(const std::vector<WalkStart>& starts, int64_t index, int result,
                          const WalkOptions& options, Labeller& labeller, std::string* out, WalkCounts* counts,
                          std::string* error) {
  std::mt19937_64 rng(options.seed + static_cast<uint64_t>(index));
  labeller.new_game();
  osl::NumEffectState state;
  for (const WalkStart& start : starts) {
    // The same ply rule as in maybe_walk_from, applied early to save parsing an SFEN no walk would
    // start from.
    if (start.ply < options.min_ply || (start.ply - options.min_ply) % options.every != 0) continue;
    if (!osl_state_from_sfen(start.sfen, &state, error)) return false;
    maybe_walk_from(state, start.label, start.ply, index, result, options, labeller, rng, out, counts);
  }
  return true;
}

// libosl reports its faults (a full table, say) only by throwing; one game's
// fault must not end the run.
template <class Steps>
bool catching_libosl(std::string* error, Steps&& steps) {
  // Lines and counts added before the throw stay in the caller's objects.
  try {
    return steps();
  } catch (const std::exception& e) {
    *error = std::string("libosl failed: ") + e.what();
    return false;
  }
}
}  // namespace

bool walk_positions(const std::vector<WalkStart>& starts, int64_t index, int result,
                    const WalkOptions& options, Labeller& labeller, std::string* out, WalkCounts* counts,
                    std::string* error) {
  return catching_libosl(error, [&] {
    return walk_positions_steps(starts, index, result, options, labeller, out, counts, error);
  });
}

bool walk_game(const LabelledGame& game, int64_t index, const WalkOptions& options,
               Labeller& labeller, std::string* out, WalkCounts* counts, std::string* error) {
  return catching_libosl(error, [&] { return walk_game_steps(game, index, options, labeller, out, counts, error); });
}
