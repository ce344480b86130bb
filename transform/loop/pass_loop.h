// The pass loop that every transform of served arguments runs: the record
// prepared, one pass per factor, the reordering. The direct entry runs it
// whole; a plan's threads run it pass by pass (begin_pass, run_pass).
#ifndef MIXEDRADIX_PASS_LOOP_H
#define MIXEDRADIX_PASS_LOOP_H

#include <cstdint>

#include "transform/engine_internal.h"
#include "transform/twiddles/plan_tables.h"

namespace engine {

// run_transform for arguments already found served, with rotation factors
// from the tables (null: from the recurrence); never ends the process.
void transform_served(const PlanTables* tables, double* real_part, double* imag_part, int32_t total_count,
                      int32_t length, int32_t span_count, int16_t direction, bool interleaved = false);
// The same on float data, for a float plan's tables (exact_float_c,
// exact_float_s and the float odd tables).
void transform_served(const PlanTables* tables, float* real_part, float* imag_part, int32_t total_count,
                      int32_t length, int32_t span_count, int16_t direction, bool interleaved = false);

// The record at the start of the passes: the plan's prepared record (its
// extent set for total_count elements) or a fresh set-up and factorization.
void prepare_record(TransformState& st, const PlanTables* tables, int32_t total_count, int32_t length,
                    int32_t span_count, int16_t direction, bool interleaved);

// One pass in two steps, so that a plan's threads can share the second:
// begin_pass prepares the record (step angle, cursor, factor position),
// run_pass performs the share of the pass on it. When three radix-2 passes
// fuse (radix2_passes_fuse), run_pass performs all three on whole groups of
// the first (its shares' inner units whole) and leaves the record as the
// third leaves it.
void begin_pass(TransformState& st, const PlanTables* tables);
void run_pass(TransformState& st, const PlanTables* tables, double* real_part, double* imag_part,
              int16_t direction, const WorkShare& share);
void run_pass(TransformState& st, const PlanTables* tables, float* real_part, float* imag_part,
              int16_t direction, const WorkShare& share);

}  // namespace engine

#endif
