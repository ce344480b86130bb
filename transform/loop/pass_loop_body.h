// The pass loop of the direct entry (pass_loop.cpp): one pass per factor,
// each chosen as it comes, then the reordering. Plans run their step
// lists instead (plan_steps.h).
#ifndef MIXEDRADIX_PASS_LOOP_BODY_H
#define MIXEDRADIX_PASS_LOOP_BODY_H

#include "transform/engine_internal.h"
#include "transform/loop/pass_loop.h"

namespace engine {

namespace {

// Runs one pass per entry of the factor list.
template <typename T>
void run_passes(TransformState& st, const PlanTables* tables, T* real_part, T* imag_part, int16_t direction) {
    do {
        begin_pass(st, tables);
        run_pass(st, tables, real_part, imag_part, direction, whole_work);
    } while (!st.passes_finished);
}

// The whole transform on the record, in elements of type T.
template <typename T>
bool transform_on_record(TransformState& st, const PlanTables* tables, T* real_part, T* imag_part,
                         int32_t total_count, int32_t length, int32_t span_count, int16_t direction,
                         bool interleaved) {
    prepare_record(st, tables, total_count, length, span_count, direction, interleaved);
    st.blocks_allowed = true;  // one thread, every pass whole
    run_passes(st, tables, real_part, imag_part, direction);
    const bool reordered = reorder_result(st, total_count, length, real_part, imag_part, nullptr, tables);
    if (record_observer != nullptr) record_observer(st);
    return reordered;
}

}  // namespace

}  // namespace engine

#endif
