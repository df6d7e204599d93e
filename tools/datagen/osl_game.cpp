/*
 * Lets libosl judge move text and list moves, turning its exception on unreadable text into a
 * plain false.
 */
#include "tools/datagen/osl_game.h"

#include <exception>

#include "osl/container.h"
#include "osl/usi.h"

bool play_osl_move(std::string_view word, osl::NumEffectState& state) {
  osl::Move m;
  try {
    m = osl::usi::strToMove(std::string(word), state);
  } catch (const std::exception&) {
    return false;  // libosl reports unreadable moves only by throwing
  }
  if (!m.isNormal() || !state.isValidMove(m, false)) return false;
  // Membership in this list decides. The generator includes non-promotions that generateLegal
  // leaves out, so a recorded game that plays one is still accepted.
  osl::MoveVector legal;
  state.generateWithFullUnpromotions(legal);
  bool found = false;
  for (const osl::Move& l : legal) found = found || l == m;
  if (!found) return false;
  state.makeMove(m);
  return true;
}

std::vector<osl::Move> osl_legal_moves(const osl::NumEffectState& state) {
  osl::MoveVector legal;
  state.generateLegal(legal);
  return std::vector<osl::Move>(legal.begin(), legal.end());
}
