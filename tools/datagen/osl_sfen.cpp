/*
 * Converts between a libosl position and SFEN text. Writing walks the board, then the side to
 * move, then both hands, and ends with the caller's move number, which the state does not supply.
 * Reading leaves the parsing to libosl and turns its exception into false with a reason.
 */
#include "tools/datagen/osl_sfen.h"

#include <exception>

#include "osl/numEffectState.h"
#include "osl/usi.h"

std::string osl_sfen(const osl::NumEffectState& state, int move_number) {
  std::string out;
  for (int y = 1; y <= 9; ++y) {
    // Counts the run of empty squares, written out before the next piece or at the end of the
    // rank: a rook on file 8 and a bishop on file 2 give "1r5b1".
    int empty = 0;
    for (int x = 9; x >= 1; --x) {
      const osl::Piece p = state.pieceAt(osl::Square(x, y));
      if (p.isEmpty()) {
        ++empty;
        continue;
      }
      if (empty > 0) out += std::to_string(empty);
      empty = 0;
      out += osl::usi::show(p.ptypeO());
    }
    if (empty > 0) out += std::to_string(empty);
    if (y < 9) out += '/';
  }
  out += state.turn() == osl::BLACK ? " b " : " w ";
  static constexpr osl::Ptype kHandOrder[] = {osl::ROOK,   osl::BISHOP, osl::GOLD, osl::SILVER,
                                              osl::KNIGHT, osl::LANCE,  osl::PAWN};
  // If the text has not grown after both hands, nobody holds a piece and SFEN wants "-" there.
  const size_t before_hands = out.size();
  for (osl::Player owner : {osl::BLACK, osl::WHITE}) {
    for (osl::Ptype t : kHandOrder) {
      const int n = state.countPiecesOnStand(owner, t);
      if (n == 0) continue;
      if (n > 1) out += std::to_string(n);
      out += osl::usi::show(osl::newPtypeO(owner, t));
    }
  }
  if (out.size() == before_hands) out += '-';
  out += ' ';
  out += std::to_string(move_number);
  return out;
}

bool osl_state_from_sfen(const std::string& sfen, osl::NumEffectState* state, std::string* error) {
  try {
    osl::usi::parse("sfen " + sfen, *state);
  } catch (const std::exception& e) {
    *error = e.what();  // libosl reports unreadable positions only by throwing
    return false;
  }
  return true;
}
