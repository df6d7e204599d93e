#include "tools/learn/packed_position.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "movegen/geometry.h"
#include "position/sfen.h"
#include "tests/support/test_keys.h"
#include "tests/support/test_positions.h"

namespace {
class PackedPositions : public ::testing::Test {
 protected:
  void SetUp() override {
    init_geometry();
    use_default_test_keys();
  }
};

std::string hex(const PackedPosition& p) {
  static const char* digits = "0123456789abcdef";
  std::string text;
  for (uint8_t b : p.bytes) {
    text += digits[b >> 4];
    text += digits[b & 15];
  }
  return text;
}

LabelledPositionRecord record_of(const char* sfen) {
  LabelledPositionRecord r;
  r.position = position_from_sfen(sfen, &r.side);
  return r;
}

// Positions at the edges of the encoding: every one packs, unpacks to the same
// position and fields, and packs again to the same bytes.
TEST_F(PackedPositions, RoundTripTheHardPositions) {
  const struct {
    const char* sfen;
    int16_t label;
    uint16_t ply;
    GameResult result;
    uint32_t game;
  } cases[] = {
      {"lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1", 0, 0, GameResult::UNKNOWN, 0},
      {"lnsgkgsnl/1r5b1/ppppppppp/9/9/2P6/PP1PPPPPP/1B5R1/LNSGKGSNL w - 2", -30000, 1, GameResult::WHITE_WIN,
       0xFFFFFFFFu},
      // All 38 pieces on the board, every one promoted that can be, a pawn on the last
      // square: the longest stream there is (240 bits), for either side to move.
      {"+r+bgg+s+s+n+nk/+l+l+p+p+p+p+p+p+p/+p+p7/9/9/9/7+P+P/+P+P+P+P+P+P+R+L+L/K+N+N+S+SGG+B+P b - 1", 30000,
       65535, GameResult::DRAW, 1},
      {"+r+bgg+s+s+n+nk/+l+l+p+p+p+p+p+p+p/+p+p7/9/9/9/7+P+P/+P+P+P+P+P+P+R+L+L/K+N+N+S+SGG+B+P w - 1", -32768,
       2, GameResult::BLACK_WIN, 2},
      // The same with nothing promoted, the pawns one to a file.
      {"rbggssnnk/ll7/ppppppppp/9/9/9/PPPPPPPPP/7LL/KNNSSGGBR w - 1", 32767, 3, GameResult::UNKNOWN, 3},
      // Every piece in one hand, then in the other, then shared; kings in the corners.
      {"8k/9/9/9/9/9/9/9/K8 b 2R2B4G4S4N4L18P 1", 1, 100, GameResult::BLACK_WIN, 4},
      {"k8/9/9/9/9/9/9/9/8K w 2r2b4g4s4n4l18p 1", -1, 101, GameResult::WHITE_WIN, 5},
      {"4k4/9/9/9/9/9/9/9/4K4 w R2G2S2N2L9Pr2b2g2s2n2l9p 1", 7, 7, GameResult::DRAW, 6},
      // Kings on the squares a stream skips first and last, on their own far ranks.
      {"K8/9/9/9/9/9/9/9/8k b - 1", 0, 0, GameResult::UNKNOWN, 7},
      // Pieces of neither board nor hand, as in a composed mate problem.
      {"7nl/7k1/9/7PP/9/9/9/9/8K b GS 1", 250, 9, GameResult::UNKNOWN, 8},
      // A middle game with pieces in both hands.
      {"ln1g3nl/1r1s1kg2/p2ppp1pp/2p3p2/7P1/2P1P4/PPSPsPP1P/2G2S1R1/LN2KG1NL w BPb 1", -412, 40,
       GameResult::WHITE_WIN, 123456},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sfen);
    LabelledPositionRecord r = record_of(c.sfen);
    r.label = c.label;
    r.ply = c.ply;
    r.result = c.result;
    r.game = c.game;
    PackedPosition packed;
    std::string error;
    ASSERT_TRUE(pack_position(r, &packed, &error)) << error;
    LabelledPositionRecord back;
    ASSERT_TRUE(unpack_position(packed, &back, &error)) << error << " " << hex(packed);
    EXPECT_TRUE(same_position(back.position, r.position)) << to_sfen(back.position, back.side);
    EXPECT_EQ(back.side, r.side);
    EXPECT_EQ(back.label, c.label);
    EXPECT_EQ(back.ply, c.ply);
    EXPECT_EQ(back.result, c.result);
    EXPECT_EQ(back.game, c.game);
    PackedPosition again;
    ASSERT_TRUE(pack_position(back, &again, &error)) << error;
    EXPECT_EQ(hex(again), hex(packed));
  }
}

// The exact bytes of one record: the format cannot change without this test.
TEST_F(PackedPositions, StartPositionHasItsGoldenBytes) {
  static_assert(sizeof(PackedPosition) == 40);
  LabelledPositionRecord r = record_of("lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1");
  r.label = -29;
  r.ply = 258;
  r.result = GameResult::BLACK_WIN;
  r.game = 0x01020304;
  PackedPosition packed;
  std::string error;
  ASSERT_TRUE(pack_position(r, &packed, &error)) << error;
  // game 04030201, label e3ff, ply 0201, kings 5i x 81 + 5a = 6160 | BLACK_WIN << 14 = 0x5810,
  // then 238 bits from 9a on: 1 100 0 1 (a WHITE lance), 1 101 0 1 (a WHITE knight), ...,
  // first bit lowest; the hands take none, as every piece is on the board.
  EXPECT_EQ(hex(packed), "04030201e3ff02011058"
                         "e37abeefb98e7ec1a7cccccccc0400004044444444f8003f86e5789e6309");
}

// What a record must not hold: unpacking refuses it with a reason.
TEST_F(PackedPositions, MalformedOrIllegalRecordsAreRefusedWithAReason) {
  PackedPosition start;
  std::string error;
  ASSERT_TRUE(pack_position(record_of("lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1"), &start,
                            &error));
  const auto with_kings = [&](uint16_t word) {
    PackedPosition p = start;
    p.bytes[8] = static_cast<uint8_t>(word);
    p.bytes[9] = static_cast<uint8_t>(word >> 8);
    return p;
  };
  PackedPosition trailing = start;
  trailing.bytes[39] |= 0x80;
  // 19 promoted BLACK pawns: 1 0 1 0 each, first bit lowest.
  PackedPosition pawns = start;
  std::memset(pawns.bytes + PACKED_PIECES_OFFSET, 0, PACKED_PIECE_BYTES);
  for (int i = 0; i < 19; ++i) pawns.bytes[PACKED_PIECES_OFFSET + i / 2] |= static_cast<uint8_t>(0x5 << (i % 2 * 4));
  PackedPosition rooks = start;
  std::memset(rooks.bytes + PACKED_PIECES_OFFSET, 0xFF, PACKED_PIECE_BYTES);
  const struct {
    const char* what;
    PackedPosition record;
    const char* reason;
  } cases[] = {
      {"king pair past the board", with_kings(0x1FFF), "king squares"},
      {"kings on one square", with_kings(40 * 81 + 40), "one square"},
      {"bits after the hands", trailing, "after the hands"},
      {"a 19th pawn", pawns, "too many FU"},
      {"a third rook", rooks, "too many HI"},
  };
  for (const auto& c : cases) {
    LabelledPositionRecord r;
    EXPECT_FALSE(unpack_position(c.record, &r, &error)) << c.what;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
  }
}

// A position that breaks a rule of the game packs only without the test, and
// does not unpack.
TEST_F(PackedPositions, IllegalPositionsAreRefusedBothWays) {
  const struct {
    const char* what;
    Position position;
    int side;
    const char* reason;
  } cases[] = {
      {"two pawns on a file", position_with({{make_square(1, 7), FU}, {make_square(1, 5), FU}}), BLACK,
       "two pawns"},
      {"a pawn on the last rank", position_with({{make_square(1, 1), FU}}), BLACK, "dead piece"},
      {"the king to be taken", position_with({{make_square(5, 8), -HI}}), WHITE, "not to move in check"},
  };
  for (const auto& c : cases) {
    LabelledPositionRecord r;
    r.position = c.position;
    r.side = c.side;
    PackedPosition packed;
    std::string error;
    EXPECT_FALSE(pack_position(r, &packed, &error)) << c.what;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
    ASSERT_TRUE(encode_position(r, &packed, &error)) << c.what << ": " << error;
    LabelledPositionRecord back;
    EXPECT_FALSE(unpack_position(packed, &back, &error)) << c.what;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
  }
}
}  // namespace
