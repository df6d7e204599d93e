#include "mate/mate_table.h"

#include <gtest/gtest.h>

#include <vector>

namespace {
const MatePath root;

MateHand hand_of(int pawns, int golds) {
  MateHand h;
  h.set(FU, pawns);
  h.set(KI, golds);
  return h;
}

TEST(MateTableTest, ProofsCoverLargerHandsAndDisproofsSmallerOnes) {
  MateTable table;
  ASSERT_TRUE(table.allocate(1));
  table.store_proof(11, hand_of(2, 1), hand_of(1, 1), 5, 10);
  EXPECT_EQ(table.probe(11, hand_of(1, 1), root, 0).pn, 0u);
  EXPECT_EQ(table.probe(11, hand_of(3, 2), root, 0).pn, 0u);
  EXPECT_EQ(table.probe(11, hand_of(3, 2), root, 0).length, 5);
  EXPECT_NE(table.probe(11, hand_of(0, 1), root, 0).pn, 0u);
  EXPECT_NE(table.probe(11, hand_of(3, 0), root, 0).pn, 0u);
  // A proof longer than the search allows counts as unsolved.
  EXPECT_NE(table.probe(11, hand_of(1, 1), root, 0, 3).pn, 0u);

  table.store_disproof(22, hand_of(2, 1), root, 0, 0, 10);
  EXPECT_EQ(table.probe(22, hand_of(1, 0), root, 0).dn, 0u);
  EXPECT_NE(table.probe(22, hand_of(2, 2), root, 0).dn, 0u);
}

TEST(MateTableTest, RepetitionDisproofsHoldBelowTheSameStretchOfPath) {
  MateTable table;
  ASSERT_TRUE(table.allocate(1));
  // Stored at index 3 of path 1 2 3, resting on its last two positions (2 and 3).
  MatePath stored;
  for (uint64_t k : {1, 2, 3}) stored.push(k);
  table.store_disproof(33, hand_of(1, 0), stored, 3, 2, 10);

  struct Case {
    std::vector<uint64_t> path;
    MateHand hand;
    bool disproven;
  } cases[] = {
      {{1, 2, 3}, hand_of(1, 0), true},        // the path it was found on
      {{9, 8, 7, 2, 3}, hand_of(1, 0), true},  // another path, ending in the same stretch
      {{2, 3}, hand_of(1, 0), true},
      {{1, 5, 3}, hand_of(1, 0), false},       // a position it rests on is missing
      {{3}, hand_of(1, 0), false},             // too short to hold the stretch
      {{1, 2, 3}, hand_of(0, 0), false},       // another hand repeats other positions
  };
  for (const Case& c : cases) {
    MatePath path;
    for (uint64_t k : c.path) path.push(k);
    const MateProbe e = table.probe(33, c.hand, path, path.size());
    EXPECT_EQ(e.dn == 0, c.disproven) << c.path.size();
    if (c.disproven) {
      EXPECT_EQ(e.stretch_length, 2);
    } else {
      EXPECT_FALSE(e.known);
    }
  }
}

TEST(MateTableTest, DisproofsRestingOnTheDepthCapHoldOnlyWithinTheirHorizon) {
  MateTable table;
  ASSERT_TRUE(table.allocate(1));
  // No mate within 4 plies, found on one path: it holds on any path.
  MatePath stored;
  for (uint64_t k : {1, 2, 3}) stored.push(k);
  table.store_disproof(66, hand_of(1, 1), stored, 3, 0, 10, 4);
  MatePath other;
  other.push(9);
  const struct {
    MateHand hand;
    int plies_left;
    bool disproven;
  } cases[] = {
      {hand_of(1, 1), 4, true},
      {hand_of(1, 1), 2, true},
      {hand_of(0, 1), 4, true},    // less in hand: no mate either
      {hand_of(1, 1), 5, false},   // a deeper search may find one
      {hand_of(1, 1), 0xFFFF, false},
      {hand_of(2, 1), 4, false},   // more in hand may mate sooner
  };
  for (const auto& c : cases) {
    const MateProbe e = table.probe(66, c.hand, other, 1, c.plies_left);
    EXPECT_EQ(e.dn == 0, c.disproven) << c.plies_left;
    if (c.disproven) {
      EXPECT_EQ(e.horizon, 4);
    }
  }
}

TEST(MateTableTest, ClearForgetsEveryEntryEvenAfterItsCounterWraps) {
  MateTable table;
  ASSERT_TRUE(table.allocate(1));
  for (int clears : {1, 65535, 65536, 65537}) {
    table.store_proof(44, hand_of(1, 0), hand_of(1, 0), 3, 10);
    table.store_disproof(55, hand_of(1, 0), root, 0, 0, 10);
    ASSERT_EQ(table.probe(44, hand_of(1, 0), root, 0).pn, 0u);
    for (int i = 0; i < clears; ++i) table.clear();
    EXPECT_FALSE(table.probe(44, hand_of(1, 0), root, 0).known) << clears;
    EXPECT_FALSE(table.probe(55, hand_of(1, 0), root, 0).known) << clears;
    EXPECT_EQ(table.hashfull(), 0) << clears;
    // Reallocating the same size empties it too.
    table.store_proof(44, hand_of(1, 0), hand_of(1, 0), 3, 10);
    ASSERT_TRUE(table.allocate(1));
    EXPECT_FALSE(table.probe(44, hand_of(1, 0), root, 0).known) << clears;
  }
}

TEST(MateHandTest, CoversComparesEveryPieceType) {
  MateHand a, b;
  a.set(FU, 18);
  a.set(HI, 2);
  b.set(FU, 17);
  EXPECT_TRUE(a.covers(b));
  EXPECT_FALSE(b.covers(a));
  b.set(KY, 1);
  EXPECT_FALSE(a.covers(b));
  EXPECT_FALSE(b.covers(a));
  EXPECT_TRUE(a.covers(a));
}
}  // namespace
