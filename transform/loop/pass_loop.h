// The pass loop of the direct entry: the record prepared, one pass per
// factor, the reordering, each pass chosen as it comes (begin_pass,
// run_pass). Plans, double and float, run the steps chosen when they were
// made instead (plan_steps.h), on a record prepared here.
#ifndef MIXEDRADIX_PASS_LOOP_H
#define MIXEDRADIX_PASS_LOOP_H

#include <cstdint>

#include "transform/engine_internal.h"
#include "transform/twiddles/plan_tables.h"

namespace engine {

// run_transform for arguments already found served on float data, with
// rotation factors from a float plan's tables (exact_float_c, exact_float_s
// and the float odd tables), by the tables' step list of the form (built
// on the stack when the tables are not prepared for the call); never ends
// the process.
void transform_served(const PlanTables* tables, float* real_part, float* imag_part, int32_t total_count,
                      int32_t length, int32_t span_count, int16_t direction, bool interleaved = false);

// The record at the start of the passes: the plan's prepared record (its
// extent set for total_count elements) or a fresh set-up and factorization.
void prepare_record(TransformState& st, const PlanTables* tables, int32_t total_count, int32_t length,
                    int32_t span_count, int16_t direction, bool interleaved);

// One pass in two steps: begin_pass prepares the record (step angle,
// cursor, factor position), run_pass performs the share of the pass on it.
void begin_pass(TransformState& st, const PlanTables* tables);
void run_pass(TransformState& st, const PlanTables* tables, double* real_part, double* imag_part,
              int16_t direction, const WorkShare& share);

}  // namespace engine

#endif
