// The pass loop written once over the element type: the double entries in
// pass_loop.cpp (the direct entry), the float ones in pass_loop_float.cpp.
#ifndef MIXEDRADIX_PASS_LOOP_BODY_H
#define MIXEDRADIX_PASS_LOOP_BODY_H

#include "transform/engine_internal.h"
#include "transform/kernels/fused_radix2.h"
#include "transform/loop/pass_loop.h"

namespace engine {

namespace {

// The three radix-2 passes of a float plan from the one begin_pass has just
// prepared, as one step (radix2_passes_fuse; double plans hold theirs in
// their step lists): the record advanced through them as the
// passes one by one leave it (begin_pass between them, the span halved
// three times), then the data in the plan's one sweep over the share's
// whole groups, with the plan's rows of pairs when it has them (else the
// passes' pairs, gathered by the sweep).
template <typename T>
void run_fused_radix2(TransformState& st, const PlanTables& tables, T* real_part, T* imag_part,
                      const WorkShare& share) {
    const T* const element = nullptr;
    const int32_t k = st.factor_index - 1;
    FusedRadix2Step<T> step{st.span, st.unit_step, st.stride, st.total_extent / st.span, st.interleaved, {},
                            fused_rows_c(tables, k, element), fused_rows_s(tables, k, element)};
    const int32_t points = st.span / st.unit_step;
    for (int32_t p = 0; p < 3; ++p) {
        if (p > 0) begin_pass(st, &tables);
        if (step.rows_c == nullptr) step.pass[p] = radix2_pairs(st, tables, points >> p, element);
        st.span = st.span / 2;
    }
    if (st.span == st.unit_step) st.passes_finished = true;
    fused_step_of(tables, static_cast<const T*>(nullptr))(step, real_part, imag_part, share);
    fused_radix2_steps = fused_radix2_steps + 1;
}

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
