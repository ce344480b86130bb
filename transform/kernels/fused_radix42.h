// A radix-4 pass followed by a single radix-2 pass (the middle of the
// lengths 2^(4k+1): 512 = 4*4*2*4*4) fused into one sweep: for each offset
// j of L/8 the eight points j + m*L/8 of a group of L points go through
// both passes in registers. The radix-4 butterflies of offsets j (points
// m = 0, 2, 4, 6) and j + L/8 (m = 1, 3, 5, 7) are those of the pass, their
// outputs turned by the pass's w, w^2, w^3 (stored unturned where its sine
// is 0); then the radix-2 butterflies of offset j pair output k of the two
// (points 2k, 2k + 1) with the radix-2 pass's pair. Every value goes
// through the passes' own operations, in their order, with their rotation
// pairs, so the result keeps every bit. The plan tabulates the pairs (all
// seven rows, w^2 and w^3 formed as the pass forms them) and reaches the
// sweep through its tables, so that programs without plans link none of it.
#ifndef MIXEDRADIX_FUSED_RADIX42_H
#define MIXEDRADIX_FUSED_RADIX42_H

#include <cstdint>

#include "transform/engine_internal.h"
#include "transform/twiddles/plan_tables.h"

namespace engine {

// True by default; tests clear it to run the two passes one by one in the
// plans made while it is clear (read when a plan is made).
extern bool fuse_radix4_radix2_passes;

// Fused radix-4 and radix-2 steps run on this thread; a statistic for tests.
extern thread_local constinit long fused_radix42_steps;

// The largest group (L points times the columns) the step takes, read when
// a plan is made (it tabulates rows for no larger one). 256 by default:
// measured on one core, the step paid at groups of 32 and 128 points (32,
// 512); at 512 (8192 = 4 4 4 2 4 4 4) it ran 0.84-1.30 times the passes'
// time from run to run, and at 2048 and 8192 (2^17, 2^21) it cost time in
// split data (docs/performance.md). Benchmarks set it to measure others.
extern int32_t fused42_group_elements;

// The rows of a step, offset j of row r at r * L/8 + j: rows 0 .. 2 the
// radix-4 pass's w, w^2, w^3 at offset j, rows 3 .. 5 at offset j + L/8,
// row 6 the radix-2 pass's pair at offset j (offset 0: (1, 0), unused).
constexpr int32_t fused42_rows = 7;

// True when the radix-4 pass at factor position k (0-based) and the
// radix-2 pass after it run as one step: the plan tabulated the step's rows
// at this position (only with fuse_radix4_radix2_passes set when the plan
// was made, where the radix-4 pass, on groups of at most
// fused42_group_elements, has a zero sine at offset 0 alone, and its 2 does
// not begin three 2s in a row).
inline bool radix4_radix2_fuse_at(const PlanTables* tables, int32_t k) {
    return tables != nullptr && tables->fused_radix42 != nullptr && k >= 0 && k < factor_capacity &&
           tables->fused42_c[k] != nullptr;
}

// What the step covers: groups of group_span positions (L points unit_step
// apart) across the columns stride apart, with the plan's rows.
struct FusedRadix42Step {
    int32_t group_span;  // L * unit_step
    int32_t unit_step;
    int32_t stride;
    int32_t groups;      // total_extent / group_span
    bool interleaved;    // (re, im) pairs: the layout's lanes
    bool forward;        // the radix-4 kernel's sign (direction < 0)
    const double* rows_c;
    const double* rows_s;
};

// Writes the rows of the step at factor position k (the radix-4 pass over
// `points` points, the radix-2 pass after it) from the plan's tables to c
// and s (fused42_rows * points/8 entries each); false, leaving the step
// out, where the radix-4 pass turns offset 0 or has another zero sine.
bool fill_fused42_rows(const TransformState& st, const PlanTables& tables, int32_t k, int32_t points, double* c,
                       double* s);

// The sweep (the plans' fused_radix42): both passes on the share's whole
// groups and columns.
void fused_radix42_sweep(const FusedRadix42Step& step, double* real_part, double* imag_part,
                         const WorkShare& share);

}  // namespace engine

#endif
