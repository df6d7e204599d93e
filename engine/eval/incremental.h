// The evaluation entry of the searches: evaluation cache first, then an
// incremental update of the previous position's features, then evaluate_full.
#pragma once
#include <cstddef>
#include <cstdint>

#include "eval/evaluate.h"
#include "eval/feature_lists.h"
#include "eval/features.h"
#include "eval/king_area.h"
#include "position/move.h"
#include "position/position.h"

constexpr int32_t EVAL_CACHE_SLOTS = 32768;  // per side to move
constexpr uint64_t EVAL_CACHE_MASK = 0x7FFF;

// Layout (272 bytes with the trailing padding):
//   0 key         uint64      position_key of the stored position, 0 when cleared
//   8 score       int32       positional score (BLACK's view, 1/32 units)
//  12 features_b  uint16[64]  BLACK-view list, first `count` entries meaningful
// 140 features_w  uint16[64]  WHITE-view list
// 268 count       uint16      feature_count
struct EvalCacheEntry {
  uint64_t key;
  int32_t score;
  uint16_t features_b[MAX_FEATURES];
  uint16_t features_w[MAX_FEATURES];
  uint16_t count;
};
static_assert(offsetof(EvalCacheEntry, score) == 8);
static_assert(offsetof(EvalCacheEntry, features_b) == 12);
static_assert(offsetof(EvalCacheEntry, features_w) == 140);
static_assert(offsetof(EvalCacheEntry, count) == 268);
static_assert(sizeof(EvalCacheEntry) == 272);

// Everything the evaluation remembers between calls: the entries by
// [side to move][position_key & 0x7FFF], the pair term of each view of the entry in
// the same slot (where known), and the king-area box hashes. Each search owns one.
struct EvalCache {
  EvalCacheEntry entries[2][EVAL_CACHE_SLOTS];
  PairViews views[2][EVAL_CACHE_SLOTS];
  KingAreaMemo king_area;
};

// The evaluation state of one position as the searches carry it from ply to ply:
// the positional score and both feature lists, and the pair term of each view,
// where known.
struct EvalState : FeatureLists {
  PairViews views;
};

// (32 x material + positional + king_area_value(p)) from `side`'s point of view.
int32_t evaluation_total(int side, const Position& p, int32_t positional);

// Empties the cache (key and score of every slot set to 0) and its king-area memo.
void clear_eval_cache(EvalCache& cache);

// Evaluation of `p` from `side`'s point of view (side to move), in 1/32
// material points: (32 x material + positional score + king_area_value) x
// (+1 BLACK, -1 WHITE). `previous` is the position before `m` (m.from ==
// MOVE_NONE for a null move) and `before` its state exactly as an earlier call
// produced it (its views may be unknown). *after receives the state of `p`; with
// known views a king move sums only the moving king's view afresh. Reads and
// fills `cache`. Pre: weights loaded.
int32_t evaluate_incremental(int side, const Position& p, const Position& previous, const Move& m,
                             const EvalState& before, EvalState* after, EvalCache& cache);

// Derives the lists and count of `p` (into *after) and the change of the
// positional score (*delta) from the state `before` of `previous`. False when the move is not one it handles (king, rook or
// dragon moves, captures of those, rook drops, null moves, any move while
// inaniwa_mode is set) or the lists lack an entry the move changes; the out
// values are then unspecified. after->score and after->views are left alone.
bool evaluation_delta(const Position& p, const Position& previous, int side, const Move& m,
                      int32_t* delta, const EvalState& before, EvalState* after);

// Pair-sum changes on king square k's pair triangle for a list L of n entries.
// Replaces L[i] by f and returns the change of the pair sum.
int32_t pair_delta_replace(int k, uint16_t* list, int n, int i, int f);
// Replaces L[i] by h, appends f at L[n] and returns the change of the pair sum.
int32_t pair_delta_drop(int k, uint16_t* list, int n, int i, int h, int f);
// Sets L[i1] = f1, L[i2] = f2, removes entry r (later entries move down) and
// returns the change of the pair sum; i1, i2 and r are distinct.
int32_t pair_delta_capture(int k, uint16_t* list, int n, int i1, int f1, int i2, int f2, int r);
