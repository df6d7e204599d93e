// The standard search's feature bundles. A build may leave some out, to measure in a
// match what each one is worth: configure with -DMURAVO_SEARCH_WITHOUT=MASK (the sum
// of the bits below; scripts/search_variant.sh takes their names). Real builds have
// every feature.
#pragma once

#if __has_include("search_without.h")
#include "search_without.h"  // written by the build of a variant
#endif
#ifndef MURAVO_SEARCH_WITHOUT
#define MURAVO_SEARCH_WITHOUT 0
#endif

namespace search_features {
constexpr unsigned WITHOUT = MURAVO_SEARCH_WITHOUT;
constexpr bool on(unsigned bit) { return (WITHOUT & bit) == 0; }

constexpr bool NULL_MOVE = on(1);            // the null move and its verification
constexpr bool REDUCTIONS = on(2);           // late-move reductions
constexpr bool SHALLOW_PRUNING = on(4);      // move-count, futility and exchange pruning of moves
constexpr bool NODE_FUTILITY = on(8);        // razoring and reverse futility
constexpr bool SINGULAR = on(16);            // singular extension (and its cuts)
constexpr bool ASPIRATION = on(32);          // aspiration windows at the root
constexpr bool MATE_AT_NODES = on(64);       // the mate-in-one test below the root
constexpr bool IIR = on(128);                // internal iterative reduction
constexpr bool QUIET_CHECKS = on(256);       // quiet checks at the quiescence search's first ply
constexpr bool CONTINUATION = on(512);       // continuation histories and counter moves in ordering
constexpr bool CHECK_EXTENSION = on(1024);   // checks extended in PV nodes
}  // namespace search_features
