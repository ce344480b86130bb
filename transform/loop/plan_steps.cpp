// The step list of a plan: built once from the factor list, run by one
// loop; written once over the element type (double and float plans).
#include "transform/loop/plan_steps.h"

#include <type_traits>

#include "transform/loop/pass_loop.h"

namespace engine {

namespace {

// The record as the passes leave it after the step (its last pass's
// position, span and rotation step).
template <typename T>
void finish_step(const BasicPassStep<T>& step, TransformState& st) {
    st.span = step.span_after;
    st.factor_index = step.position + step.passes;
    st.step_cos_defect = step.last_cos_defect;
    st.step_sin = step.last_sin;
    if (step.last) st.passes_finished = true;
}

template <typename T>
void run_radix2(const BasicPassStep<T>&, TransformState& st, const PlanTables& tables, T* real_part, T* imag_part,
                const WorkShare& share) {
    pass_factor2(st, &tables, real_part, imag_part, share);
}

template <typename T>
void run_radix4(const BasicPassStep<T>& step, TransformState& st, const PlanTables& tables, T* real_part,
                T* imag_part, const WorkShare& share) {
    pass_factor4(st, &tables, step.direction, real_part, imag_part, share);
}

template <typename T>
void run_odd(const BasicPassStep<T>& step, TransformState& st, const PlanTables& tables, T* real_part,
             T* imag_part, const WorkShare& share) {
    pass_odd(st, &tables, real_part, imag_part, share, step.odd);
}

// Three radix-2 passes on the share's whole groups in the plan's sweep.
template <typename T>
void run_radix2_three(const BasicPassStep<T>& step, TransformState& st, const PlanTables& tables, T* real_part,
                      T* imag_part, const WorkShare& share) {
    FusedRadix2Step<T> sweep = step.fused2;
    sweep.groups = st.total_extent / step.span;
    finish_step(step, st);
    fused_step_of(tables, static_cast<const T*>(nullptr))(sweep, real_part, imag_part, share);
    fused_radix2_steps = fused_radix2_steps + 1;
}

// A radix-4 pass and the radix-2 pass after it on the share's whole groups
// in the plan's sweep. Data held in blocks by the radix-4 passes before
// (which end their run before this one) are in pairs already.
void run_radix4_radix2(const PassStep& step, TransformState& st, const PlanTables& tables, double* real_part,
                       double* imag_part, const WorkShare& share) {
    FusedRadix42Step sweep = step.fused42;
    sweep.groups = st.total_extent / step.span;
    if (st.in_blocks) leave_blocks(st, real_part);
    finish_step(step, st);
    tables.fused_radix42(sweep, real_part, imag_part, share);
    fused_radix42_steps = fused_radix42_steps + 1;
}

// Inner units of one group of a pass of factor f over `span` positions.
int64_t inner_units_of(const TransformState& st, int32_t f, int32_t span) {
    if (f == 2) {
        const int32_t columns = st.unit_step / st.stride;
        const int32_t half_points = (span / 2) / st.unit_step;
        return static_cast<int64_t>(columns) * (half_points / 2 + 1);
    }
    return (span / f) / st.stride;
}

// The rotation step of the pass at factor position k over `span`
// positions, as begin_pass gives it: tabulated in prepared tables, else
// from the angle.
void rotation_step_of(const TransformState& st, const PlanTables& tables, int32_t k, int32_t span,
                      double& step_cos_defect, double& step_sin) {
    if (tables.prepared) {
        step_cos_defect = tables.step_cos_defect[k];
        step_sin = tables.step_sin[k];
    } else {
        pass_rotation_step(st.base_angle, span, step_cos_defect, step_sin);
    }
}

// The span before the last of `passes` passes from factor position k,
// the first over `span` positions.
int32_t span_of_last_pass(const TransformState& st, int32_t k, int32_t passes, int32_t span) {
    for (int32_t p = 0; p + 1 < passes; ++p) span = span / st.factors[k + p];
    return span;
}

}  // namespace

template <typename T>
int32_t build_steps(const TransformState& prepared, const PlanTables& tables, int16_t direction,
                    BasicPassStep<T>* steps) {
    const TransformState& st = prepared;
    const T* const element = nullptr;  // picks the overloads of T
    int32_t count = 0;
    int32_t span = st.span;
    int32_t k = 0;
    while (k < st.factor_count) {
        BasicPassStep<T>& step = steps[count];
        step = BasicPassStep<T>{};
        step.position = k;
        step.factor = st.factors[k];
        step.span = span;
        step.direction = direction;
        step.inner_units = inner_units_of(st, step.factor, span);
        rotation_step_of(st, tables, k, span, step.step_cos_defect, step.step_sin);
        TransformState at = st;  // as begin_pass leaves it for this pass
        at.span = span;
        at.factor_index = k + 1;
        bool joined42 = false;
        if constexpr (std::is_same_v<T, double>) joined42 = step.factor == 4 && radix4_radix2_fuse_at(&tables, k);
        if (step.factor == 2 && radix2_passes_fuse<T>(at, &tables)) {
            step.kind = StepKind::radix2_three;
            step.passes = 3;
            step.entry = run_radix2_three<T>;
            const int32_t points = span / st.unit_step;
            FusedRadix2Step<T>& sweep = step.fused2;
            sweep = {span, st.unit_step, st.stride, 0, st.interleaved, {},
                     fused_rows_c(tables, k, element), fused_rows_s(tables, k, element)};
            if (sweep.rows_c == nullptr) {
                for (int32_t p = 0; p < 3; ++p) {
                    at.factor_index = k + 1 + p;
                    sweep.pass[p] = radix2_pairs(at, tables, points >> p, element);
                }
            }
        } else if (joined42) {
            if constexpr (std::is_same_v<T, double>) {
                step.kind = StepKind::radix4_radix2;
                step.passes = 2;
                step.entry = run_radix4_radix2;
                step.fused42 = {span, st.unit_step, st.stride, 0, st.interleaved, direction < 0,
                                tables.fused42_c[k], tables.fused42_s[k]};
            }
        } else {
            step.kind = step.factor == 2 ? StepKind::radix2 : step.factor == 4 ? StepKind::radix4 : StepKind::odd;
            step.passes = 1;
            step.entry = step.factor == 2 ? run_radix2<T> : step.factor == 4 ? run_radix4<T> : run_odd<T>;
            if (step.kind == StepKind::odd) step.odd = odd_variant(at, &tables, std::is_same_v<T, double>);
        }
        step.whole_groups = step.passes > 1;
        step.span_after = span;
        for (int32_t p = 0; p < step.passes; ++p) step.span_after = step.span_after / st.factors[k + p];
        rotation_step_of(st, tables, k + step.passes - 1, span_of_last_pass(st, k, step.passes, span),
                         step.last_cos_defect, step.last_sin);
        step.last = step.span_after == st.unit_step;
        span = step.span_after;
        k += step.passes;
        count = count + 1;
    }
    BasicPassStep<T>& reorder = steps[count];
    reorder = BasicPassStep<T>{};
    reorder.kind = StepKind::reorder;
    reorder.position = k;
    reorder.span = span;
    reorder.span_after = span;
    reorder.direction = direction;
    return count + 1;
}

namespace {

// The steps of the list on the call's record, every step whole, the
// reordering last (inlined in both entries below).
template <typename T>
[[gnu::always_inline]] inline void run_list(const BasicStepList<T>& list, const PlanTables& tables,
                                            TransformState& st, T* real_part, T* imag_part, int32_t total_count) {
    st.blocks_allowed = true;  // one thread, every step whole
    for (int32_t i = 0; i < list.count; ++i) {
        const BasicPassStep<T>& step = list.steps[i];
        if (step.kind == StepKind::reorder) {
            reorder_result(st, total_count, list.length, real_part, imag_part, nullptr, &tables);
            break;
        }
        enter_step(step, st);
        step.entry(step, st, tables, real_part, imag_part, whole_work);
    }
    if (record_observer != nullptr) record_observer(st);
}

}  // namespace

template <typename T>
void run_steps_on_record(const BasicStepList<T>& list, const PlanTables& tables, TransformState& st, T* real_part,
                         T* imag_part, int32_t total_count) {
    run_list(list, tables, st, real_part, imag_part, total_count);
}

void run_steps(const StepList& list, const PlanTables& tables, double* real_part, double* imag_part,
               int32_t total_count) {
    TransformState st;
    prepare_record(st, &tables, total_count, list.length, 0, list.steps[0].direction, list.interleaved);
    run_list(list, tables, st, real_part, imag_part, total_count);
}

template int32_t build_steps(const TransformState&, const PlanTables&, int16_t, BasicPassStep<double>*);
template int32_t build_steps(const TransformState&, const PlanTables&, int16_t, BasicPassStep<float>*);
template void run_steps_on_record(const BasicStepList<double>&, const PlanTables&, TransformState&, double*,
                                  double*, int32_t);
template void run_steps_on_record(const BasicStepList<float>&, const PlanTables&, TransformState&, float*, float*,
                                  int32_t);

}  // namespace engine
