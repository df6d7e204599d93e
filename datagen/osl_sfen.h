// SFEN text of a libosl position, in the form our own position parser reads.
#pragma once
#include <string>

namespace osl {
class NumEffectState;
}

// "BOARD SIDE HANDS MOVENUMBER": side b/w, hands like "2Pb" (BLACK's pieces
// first, rook to pawn) or "-", `move_number` being the plies played plus one.
std::string osl_sfen(const osl::NumEffectState& state, int move_number);
