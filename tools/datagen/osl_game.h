// Replays a labelled game's USI moves with libosl's rules.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "osl/numEffectState.h"

// Plays `word` on `state`; false when libosl does not read it as a legal move.
bool play_osl_move(std::string_view word, osl::NumEffectState& state);

// The legal moves of `state` that a player would consider (libosl leaves out
// the non-promotions that can never be better than promoting).
std::vector<osl::Move> osl_legal_moves(const osl::NumEffectState& state);
