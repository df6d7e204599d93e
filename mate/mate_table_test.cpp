/*
 * Checks when a stored mate result may answer a probe made with another hand, path or length
 * limit, and how two hands compare. Each table test allocates its own table, stores results under
 * a key and probes that key with varied hands.
 */
#include "mate/mate_table.h"

#include <gtest/gtest.h>

namespace {
MateHand hand_of(int pawns, int golds) {
  MateHand h;
  h.set(FU, pawns);
  h.set(KI, golds);
  return h;
}

TEST(MateTableTest, ProofsCoverLargerHandsAndDisproofsSmallerOnes) {
  MateTable table;
  ASSERT_TRUE(table.allocate(1));
  // The probe with 1 pawn and 1 gold succeeds although the first hand here has 2 pawns, so the
  // second hand is the one a prober has to cover.
  table.store_proof(11, hand_of(2, 1), hand_of(1, 1), 5, 10);
  EXPECT_EQ(table.probe(11, hand_of(1, 1), 7).pn, 0u);
  EXPECT_EQ(table.probe(11, hand_of(3, 2), 7).pn, 0u);
  EXPECT_EQ(table.probe(11, hand_of(3, 2), 7).length, 5);
  EXPECT_NE(table.probe(11, hand_of(0, 1), 7).pn, 0u);
  // Three pawns do not make up for the missing gold: each piece type must suffice by itself.
  EXPECT_NE(table.probe(11, hand_of(3, 0), 7).pn, 0u);
  // A proof longer than the search allows counts as unsolved.
  EXPECT_NE(table.probe(11, hand_of(1, 1), 7, 3).pn, 0u);

  table.store_disproof(22, hand_of(2, 1), 0, 10);
  EXPECT_EQ(table.probe(22, hand_of(1, 0), 7).dn, 0u);
  EXPECT_NE(table.probe(22, hand_of(2, 2), 7).dn, 0u);
}

TEST(MateTableTest, PathBoundDisproofsHoldOnTheirPathOnly) {
  MateTable table;
  ASSERT_TRUE(table.allocate(1));
  table.store_disproof(33, hand_of(1, 0), 99, 10);
  const MateProbe same = table.probe(33, hand_of(1, 0), 99);
  EXPECT_EQ(same.dn, 0u);
  EXPECT_TRUE(same.path_bound);
  EXPECT_NE(table.probe(33, hand_of(1, 0), 98).dn, 0u);
  EXPECT_FALSE(table.probe(33, hand_of(1, 0), 98).known);
}

TEST(MateHandTest, CoversComparesEveryPieceType) {
  MateHand a, b;
  a.set(FU, 18);
  a.set(HI, 2);
  b.set(FU, 17);
  EXPECT_TRUE(a.covers(b));
  EXPECT_FALSE(b.covers(a));
  // Now each hand holds something the other lacks, so neither covers the other; a false result
  // does not imply the reverse.
  b.set(KY, 1);
  EXPECT_FALSE(a.covers(b));
  EXPECT_FALSE(b.covers(a));
  EXPECT_TRUE(a.covers(a));
}
}  // namespace
