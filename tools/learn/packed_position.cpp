/*
 * Turns a labelled position into a fixed 40-byte record and back. Encoding writes the scalar
 * fields, then a bit stream for the board squares and the hands; decoding reads the same stream in
 * the same order. Both directions keep a running tally of the pieces placed and use it to decide
 * which bits are left out, so any change to what one side omits must be made on the other as well.
 * Packing tests legality before it writes anything, while unpacking tests it last, on the rebuilt
 * position.
 */
#include "tools/learn/packed_position.h"

#include <cstring>
#include <utility>

#include "files/little_endian.h"
#include "movegen/attacks.h"
#include "position/keys.h"
#include "position/material.h"
#include "position/position_ok.h"

namespace {
// 240 bits, exactly the worst case. All 38 pieces take 200 bits with their codes, the other 41
// squares take one each, and the last piece saves at least one bit because its type is implied:
// 200 + 41 - 1 = 240.
constexpr int STREAM_BITS = PACKED_PIECE_BYTES * 8;
constexpr int KING_PAIRS = 81 * 81;
// Unpromoted types FU..HI in stream order, with the size of a full set of each.
constexpr int TYPE_COUNT = 7;
// These add up to ALL_PIECES (18 + 4 x 4 + 2 + 2 = 38), so while fewer pieces are placed at least
// one type is still open.
constexpr int LIMIT[TYPE_COUNT] = {18, 4, 4, 4, 4, 2, 2};
// Type codes in stream order (first bit first) and their lengths; a prefix code.
constexpr uint8_t CODE[TYPE_COUNT] = {0b0, 0b100, 0b101, 0b110, 0b1110, 0b11110, 0b11111};
constexpr int CODE_BITS[TYPE_COUNT] = {1, 3, 3, 3, 4, 5, 5};
constexpr int KI_INDEX = KI - 1;
constexpr int ALL_PIECES = 38;

// Appends bits from the lowest bit of each byte upwards. put only ever sets bits, so the buffer
// has to start zeroed; that also gives the zero tail which unpacking insists on.
class BitWriter {
 public:
  explicit BitWriter(uint8_t* bytes) : bytes_(bytes) { std::memset(bytes_, 0, PACKED_PIECE_BYTES); }
  // Writes the low `n` bits of `code`, highest first; false once the stream is full.
  bool put(uint32_t code, int n) {
    // Highest bit first, so a reader taking one bit at a time can recognise a prefix code as it
    // grows. On a full stream the bits already put stay written.
    for (int i = n - 1; i >= 0; --i) {
      if (at_ == STREAM_BITS) return false;
      if ((code >> i) & 1) bytes_[at_ / 8] |= static_cast<uint8_t>(1u << (at_ % 8));
      ++at_;
    }
    return true;
  }

 private:
  uint8_t* bytes_;
  int at_ = 0;
};

class BitReader {
 public:
  explicit BitReader(const uint8_t* bytes) : bytes_(bytes) {}
  // The next bit, or -1 past the end of the stream.
  int bit() {
    if (at_ == STREAM_BITS) return -1;
    const int b = (bytes_[at_ / 8] >> (at_ % 8)) & 1;
    ++at_;
    return b;
  }
  // True when every bit left is zero.
  bool rest_is_zero() {
    // Consumes the stream to its end, so this has to be the last read.
    for (int b; (b = bit()) >= 0;)
      if (b) return false;
    return true;
  }

 private:
  const uint8_t* bytes_;
  int at_ = 0;
};

// Pieces of each type put on the board so far, and what that leaves to code.
struct Placed {
  // Encoder and decoder must update this after the same pieces, or they disagree on when a type
  // code is present.
  int count[TYPE_COUNT] = {};
  int total = 0;
  // The only type that can still appear, -1 when more than one can, -2 when none.
  int only_type_left() const {
    // -2 stands for "none found yet"; the second open type ends the search with -1. Callers test
    // for a negative result to mean that a code is needed.
    int left = -2;
    for (int t = 0; t < TYPE_COUNT; ++t) {
      if (count[t] == LIMIT[t]) continue;
      if (left != -2) return -1;
      left = t;
    }
    return left;
  }
};

// A count 0..most as n ones and a closing zero, the zero left out when n == most.
bool put_count(BitWriter& w, int n, int most) {
  // With most = 4, a count of 2 becomes 110 and a count of 4 becomes 1111. With most = 0 nothing
  // is written.
  if (n > 0 && !w.put((1u << n) - 1, n)) return false;
  return n == most || w.put(0, 1);
}
bool get_count(BitReader& r, int most, int* n) {
  *n = 0;
  // Stops at `most` without looking for a zero, mirroring put_count, so the result can't exceed
  // what is left of the type.
  while (*n < most) {
    const int b = r.bit();
    if (b < 0) return false;
    if (b == 0) return true;
    ++*n;
  }
  return true;
}

bool fail(std::string* error, std::string reason) {
  *error = std::move(reason);
  return false;
}

const char* const TYPE_NAMES[TYPE_COUNT] = {"FU", "KY", "KE", "GI", "KI", "KA", "HI"};
}  // namespace

GameResult game_result_from_score(int black_score) {
  return black_score > 0 ? GameResult::BLACK_WIN : black_score < 0 ? GameResult::WHITE_WIN : GameResult::DRAW;
}

const char* game_result_name(GameResult r) {
  switch (r) {
    case GameResult::BLACK_WIN: return "black-win";
    case GameResult::WHITE_WIN: return "white-win";
    case GameResult::DRAW: return "draw";
    default: return "unknown";
  }
}

const char* legal_position_fault(const Position& p, int side) {
  // Goes first, so the attack test runs only on a position that has passed the general checks.
  if (const char* broken = position_is_ok(p)) return broken;
  const int other = 1 - side;
  if (find_attacker(other, p, p.king_square[other]) >= 0) return "side not to move in check";
  return nullptr;
}

bool pack_position(const LabelledPositionRecord& r, PackedPosition* out, std::string* error) {
  // Tested before the legality check, which uses 1 - side as an index into king_square.
  if (r.side != BLACK && r.side != WHITE) return fail(error, "side to move is neither BLACK nor WHITE");
  if (const char* broken = legal_position_fault(r.position, r.side))
    return fail(error, std::string("not a legal position: ") + broken);
  return encode_position(r, out, error);
}

bool encode_position(const LabelledPositionRecord& r, PackedPosition* out, std::string* error) {
  const Position& p = r.position;
  const int black_king = p.king_square[BLACK], white_king = p.king_square[WHITE];
  // Ranges are tested before the squares are used as board indexes.
  if (black_king < 0 || black_king > 80 || white_king < 0 || white_king > 80 || black_king == white_king ||
      p.board[black_king] != OU || p.board[white_king] != -OU)
    return fail(error, "bad king squares");
  // Any other value would spill out of bit 13; a side of 2 would land in the result bits. From
  // here on, a failure can leave `out` partly written.
  if (r.side != BLACK && r.side != WHITE) return fail(error, "side to move is neither BLACK nor WHITE");
  uint8_t* b = out->bytes;
  write_le(b, r.game, 4);
  // A negative label is stored as two's complement: -29 becomes 0xFFE3, bytes e3 ff, and the
  // int16_t cast in unpack_position restores the sign.
  write_le(b + 4, static_cast<uint16_t>(r.label), 2);
  write_le(b + 6, r.ply, 2);
  // The largest pair is 80 x 81 + 79 = 6559, which fits the 13 bits below the side. Kings on 76
  // and 4 give 6160.
  write_le(b + 8,
           static_cast<uint16_t>((black_king * 81 + white_king) | r.side << 13 |
                                 (static_cast<int>(r.result) & 3) << 14),
           2);
  BitWriter w(b + PACKED_PIECES_OFFSET);
  Placed placed;
  for (int sq = 0; sq < 81; ++sq) {
    if (sq == black_king || sq == white_king) continue;
    // The reader stops at the 38th piece, so later squares get no bits and must really be empty.
    if (placed.total == ALL_PIECES) {
      if (p.board[sq] != EMPTY) return fail(error, "more than 40 pieces");
      continue;
    }
    const int code = p.board[sq];
    if (code == EMPTY) {
      if (!w.put(0, 1)) return fail(error, "does not fit");
      continue;
    }
    const int type = code > 0 ? code : -code;
    if (type < FU || type > RY || type == OU) return fail(error, "bad piece code on square " + std::to_string(sq));
    // Promoted pieces count against the same limit as their unpromoted type. The slot must equal
    // the unpromoted type minus one, because unpack_position rebuilds the type as t + 1.
    const int t = hand_slot[type];
    if (placed.count[t] == LIMIT[t]) return fail(error, std::string("too many ") + TYPE_NAMES[t]);
    // Decided before this piece is counted, as the decoder does. The limit test above guarantees
    // that when one type is left, it is this one.
    const bool coded_type = placed.only_type_left() < 0;
    if (!w.put(1, 1) || (coded_type && !w.put(CODE[t], CODE_BITS[t])) ||
        (t != KI_INDEX && !w.put(type > OU ? 1 : 0, 1)) || !w.put(code < 0 ? 1 : 0, 1))
      return fail(error, "does not fit");
    ++placed.count[t];
    ++placed.total;
  }
  for (int t = 0; t < TYPE_COUNT; ++t) {
    const int black = p.hands[t], white = p.hands[7 + t];
    // What WHITE can hold shrinks by BLACK's count. With 4 left, BLACK 1 and WHITE 3 give 10 and
    // then 111, with no closing zero.
    const int left = LIMIT[t] - placed.count[t];
    if (black < 0 || white < 0 || black + white > left) return fail(error, std::string("too many ") + TYPE_NAMES[t]);
    if (!put_count(w, black, left) || !put_count(w, white, left - black)) return fail(error, "does not fit");
  }
  return true;
}

bool unpack_position(const PackedPosition& in, LabelledPositionRecord* out, std::string* error) {
  const uint8_t* b = in.bytes;
  out->game = static_cast<uint32_t>(read_le(b, 4));
  out->label = static_cast<int16_t>(read_le(b + 4, 2));
  out->ply = static_cast<uint16_t>(read_le(b + 6, 2));
  const uint16_t kings = static_cast<uint16_t>(read_le(b + 8, 2));
  const int pair = kings & 0x1FFF;
  // Thirteen bits reach 8191, but only values below 6561 name a pair of squares.
  if (pair >= KING_PAIRS) return fail(error, "bad king squares");
  const int black_king = pair / 81, white_king = pair % 81;
  if (black_king == white_king) return fail(error, "both kings on one square");
  out->side = (kings >> 13) & 1;
  // Two bits give 0..3, and each of these is a GameResult.
  out->result = static_cast<GameResult>(kings >> 14);

  Position& p = out->position;
  // Squares read as empty are never stored, so they rely on this zeroing.
  std::memset(&p, 0, sizeof p);
  p.board[black_king] = OU;
  p.board[white_king] = -OU;
  p.king_square[BLACK] = static_cast<int8_t>(black_king);
  p.king_square[WHITE] = static_cast<int8_t>(white_king);
  BitReader r(b + PACKED_PIECES_OFFSET);
  Placed placed;
  const std::string cut_short = "the bits run out";
  for (int sq = 0; sq < 81 && placed.total < ALL_PIECES; ++sq) {
    if (sq == black_king || sq == white_king) continue;
    const int occupied = r.bit();
    if (occupied < 0) return fail(error, cut_short);
    if (occupied == 0) continue;
    // Never -2 here, since the loop ends at 38 pieces. An implied type still has room, so only a
    // coded one needs the limit test below.
    int t = placed.only_type_left();
    if (t < 0) {
      // The code is complete, so some type matches within five bits.
      uint32_t value = 0;
      // Reading 1, 1, 1, 0 makes value 1, 3, 7, 14; only the last matches a code of its length,
      // KI's 1110. Comparing the length too keeps equal values of different lengths apart.
      for (int length = 1; t < 0; ++length) {
        const int bit = r.bit();
        if (bit < 0) return fail(error, cut_short);
        value = value << 1 | static_cast<uint32_t>(bit);
        for (int k = 0; k < TYPE_COUNT; ++k)
          if (CODE_BITS[k] == length && CODE[k] == value) t = k;
      }
      if (placed.count[t] == LIMIT[t]) return fail(error, std::string("too many ") + TYPE_NAMES[t]);
    }
    int promoted = 0;
    if (t != KI_INDEX && (promoted = r.bit()) < 0) return fail(error, cut_short);
    const int white = r.bit();
    if (white < 0) return fail(error, cut_short);
    int type = t + 1;
    if (promoted) type = promote_piece[type];
    p.board[sq] = static_cast<int8_t>(white ? -type : type);
    ++placed.count[t];
    ++placed.total;
  }
  for (int t = 0; t < TYPE_COUNT; ++t) {
    const int left = LIMIT[t] - placed.count[t];
    int black = 0, white = 0;
    if (!get_count(r, left, &black) || !get_count(r, left - black, &white)) return fail(error, cut_short);
    p.hands[t] = static_cast<int8_t>(black);
    p.hands[7 + t] = static_cast<int8_t>(white);
  }
  if (!r.rest_is_zero()) return fail(error, "bits set after the hands");
  // Keys and material are not in the record, so they are derived once board and hands are
  // complete.
  compute_keys(p);
  p.material = compute_material(p);
  if (const char* broken = legal_position_fault(p, out->side))
    return fail(error, std::string("not a legal position: ") + broken);
  return true;
}
