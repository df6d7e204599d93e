// The factorised parameters behind the evaluation's learned tables. Every
// entry of the pair table and of the two-king table is the sum of a few
// factors, each shared by many entries, so that a few hundred thousand
// positions can fit tables of 88 and 5 million entries. Every factor is
// shared by a position and its left-right mirror image.
//
// Pair table W[k][a][b] (k: the king square in its own view, a, b: pair features):
//   pair        PP[a][b]              every king square
//   pair shape  R[kind a][kind b][dy][dx]   two board pieces, by their offset
//   king piece  KP[k][a]              diagonal entries (a == b) only
//   king shape  KR[kind a][dy][dx]    diagonal, board piece by its offset to the king
//   king pair   KQ[cell a][cell b]    two board pieces near the king, each by its kind
//                                     and offset to the king (its cell); off-diagonal
// Two-king table T[k1][k2][f] (k1: the owner's king, k2: the other king):
//   piece       P[f]
//   own king    K1[k1][f]
//   other king  K2[k2][f]
//   both kings  KK[k1][k2][f]
// plus the thirteen piece values, in 1/32 material points like everything else,
// and the game-stage and side-to-move terms of eval/stage.h (stage: the 13
// late values; side to move: tempo, tempo_late), which only the standard mode adds.
#pragma once
#include <cstdint>
#include <vector>

#include "eval/weights.h"

enum FactorGroup : int {
  GROUP_PAIR, GROUP_PAIR_SHAPE, GROUP_KING_PIECE, GROUP_KING_SHAPE, GROUP_KING_PAIR,
  GROUP_PIECE, GROUP_OWN_KING, GROUP_OTHER_KING, GROUP_BOTH_KINGS,
  GROUP_PIECE_VALUE, GROUP_STAGE, GROUP_SIDE_TO_MOVE, GROUP_COUNT
};
const char* factor_group_name(int group);

// Piece-value parameters, in the order of set_piece_values.
constexpr int PIECE_VALUE_COUNT = 13;
extern const int PIECE_VALUE_TYPES[PIECE_VALUE_COUNT];  // FU KY KE GI KI KA HI TO NY NK NG UM RY

// Parameter 0 is the null parameter: impossible features map to it and it stays 0.
struct FactorLayout {
  int32_t group_begin[GROUP_COUNT + 1];  // parameters of group g: [begin[g], begin[g + 1])
  int32_t size() const { return group_begin[GROUP_COUNT]; }
  int group_of(int32_t index) const;
};

// Builds the index tables (about 30 MB) once; later calls return at once.
void init_factor_layout();
const FactorLayout& factor_layout();

// The two pair factors of the off-diagonal or diagonal entry of features a
// and b (triangle element t = pair_index(a, b)), and the two king factors of
// the diagonal entry of feature a for king square k.
struct PairFactors {
  int32_t pair;
  int32_t shape;
};
const PairFactors& pair_factors(int32_t t);
struct KingFactors {
  int32_t king_piece;
  int32_t king_shape;
};
const KingFactors& king_factors(int k, int a);

// The king-pair window: from KING_PAIR_AHEAD rows ahead of the king (towards
// the enemy) to KING_PAIR_BEHIND rows behind it, KING_PAIR_SIDE columns to
// either side. A castle and the pieces attacking it fit; pieces further away,
// and hand counts, are left to the other factors.
constexpr int KING_PAIR_AHEAD = 4, KING_PAIR_BEHIND = 2, KING_PAIR_SIDE = 4;
constexpr int KING_PAIR_CELLS = (KING_PAIR_AHEAD + 1 + KING_PAIR_BEHIND) * (2 * KING_PAIR_SIDE + 1);
// The cell of feature a for king square k: 1 + kind x KING_PAIR_CELLS + the
// offset's place in the window, 0 outside it.
int king_pair_cell(int k, int a);
// The king-pair factor of two cells; the null parameter when either is 0.
int32_t king_pair_factor(int cell_a, int cell_b);

// The four factors of two-king entry [k1][k2][f].
struct TwoKingFactors {
  int32_t piece, own_king, other_king, both_kings;
};
TwoKingFactors two_king_factors(int k1, int k2, int f);

// Parameter index of piece-value slot i (0..12).
inline int32_t piece_value_factor(int i) {
  return factor_layout().group_begin[GROUP_PIECE_VALUE] + i;
}

// Parameter index of late value i (PIECE_VALUE_TYPES order) and of the side-to-move
// terms: 0 tempo, 1 tempo_late.
inline int32_t stage_factor(int i) { return factor_layout().group_begin[GROUP_STAGE] + i; }
inline int32_t side_to_move_factor(int i) { return factor_layout().group_begin[GROUP_SIDE_TO_MOVE] + i; }

// Full-table entries as the sum of their factors (params indexed as above).
template <class T>
T pair_entry(const T* params, int k, int a, int b) {
  const PairFactors& f = pair_factors(pair_index(a, b));
  T v = params[f.pair] + params[f.shape];
  if (a == b) {
    const KingFactors& kf = king_factors(k, a);
    v += params[kf.king_piece] + params[kf.king_shape];
  } else {
    v += params[king_pair_factor(king_pair_cell(k, a), king_pair_cell(k, b))];
  }
  return v;
}
template <class T>
T two_king_entry(const T* params, int k1, int k2, int f) {
  const TwoKingFactors x = two_king_factors(k1, k2, f);
  return params[x.piece] + params[x.own_king] + params[x.other_king] + params[x.both_kings];
}

// Left-right mirror images: of a square, of a pair feature, of a two-king feature.
constexpr int mirror_square(int s) { return s + 8 - 2 * (s % 9); }
int mirror_pair_feature(int a);
int mirror_two_king_feature(int f);
// False for feature numbers no legal position produces.
bool pair_feature_possible(int a);
bool two_king_feature_possible(int f);
