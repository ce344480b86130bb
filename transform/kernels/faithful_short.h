// The straight-line kernels of faithful plans of short lengths: every
// transform one call that performs the passes' butterflies, pass by pass,
// with the rotation pairs the passes read, on values held in locals, the
// final reordering folded into the store addresses. Called through the
// plumbing of the accurate short kernels (short_kernels.h).
#ifndef MIXEDRADIX_FAITHFUL_SHORT_H
#define MIXEDRADIX_FAITHFUL_SHORT_H

#include <cstdint>

#include "transform/engine_internal.h"
#include "transform/kernels/short_kernels.h"
#include "transform/twiddles/plan_tables.h"

namespace engine {

// False: faithful plans keep the passes at every length (a switch for tests
// and benchmarks; read when a plan is built).
extern bool faithful_short_kernels;

// The kernels of a faithful plan whose prepared record (set up and
// factorized for its split call) is `record` and whose captured pairs are in
// `tables`, or null when none serves it. A kernel holds the pairs of the
// plan of one transform of stride 1 (its canonical plan); it serves a plan
// whose factor list and every captured pair are bit for bit the same, and
// whose radix-4 passes have a zero sine at offset 0 alone (the butterflies
// the passes store unturned). Lengths: 2, 4, 8, 16, 32, 64.
const ShortKernelSet* faithful_short_kernel_for(const TransformState& record, const PlanTables& tables);

}  // namespace engine

#endif
