// SFEN text of a libosl position, in the form our own position parser reads.
#pragma once
#include <string>

namespace osl {
class NumEffectState;
}

// "BOARD SIDE HANDS MOVENUMBER": side b/w, hands like "2Pb" (BLACK's pieces
// first, rook to pawn) or "-", `move_number` being the plies played plus one.
std::string osl_sfen(const osl::NumEffectState& state, int move_number);

// The inverse: reads an SFEN as `osl_sfen` writes it into `state`; false with
// libosl's reason in `error` when libosl cannot read it.
bool osl_state_from_sfen(const std::string& sfen, osl::NumEffectState* state, std::string* error);
