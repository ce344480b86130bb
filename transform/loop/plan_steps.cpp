// The step list of a double plan: built once from the factor list, run by
// one loop.
#include "transform/loop/plan_steps.h"

#include "transform/loop/pass_loop.h"

namespace engine {

namespace {

// The record as the passes leave it after the step (its last pass's
// position, span and rotation step).
void finish_step(const PassStep& step, TransformState& st) {
    st.span = step.span_after;
    st.factor_index = step.position + step.passes;
    st.step_cos_defect = step.last_cos_defect;
    st.step_sin = step.last_sin;
    if (step.last) st.passes_finished = true;
}

void run_radix2(const PassStep&, TransformState& st, const PlanTables& tables, double* real_part, double* imag_part,
                const WorkShare& share) {
    pass_factor2(st, &tables, real_part, imag_part, share);
}

void run_radix4(const PassStep& step, TransformState& st, const PlanTables& tables, double* real_part,
                double* imag_part, const WorkShare& share) {
    pass_factor4(st, &tables, step.direction, real_part, imag_part, share);
}

void run_odd(const PassStep&, TransformState& st, const PlanTables& tables, double* real_part, double* imag_part,
             const WorkShare& share) {
    pass_odd(st, &tables, real_part, imag_part, share);
}

// Three radix-2 passes on the share's whole groups in the plan's sweep.
void run_radix2_three(const PassStep& step, TransformState& st, const PlanTables& tables, double* real_part,
                      double* imag_part, const WorkShare& share) {
    FusedRadix2Step<double> sweep = step.fused2;
    sweep.groups = st.total_extent / step.span;
    finish_step(step, st);
    tables.fused_radix2(sweep, real_part, imag_part, share);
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

}  // namespace

int32_t build_steps(const TransformState& prepared, const PlanTables& tables, int16_t direction,
                    PassStep* steps) {
    const TransformState& st = prepared;
    const double* const no_double = nullptr;  // picks the double overloads
    int32_t count = 0;
    int32_t span = st.span;
    int32_t k = 0;
    while (k < st.factor_count) {
        PassStep& step = steps[count];
        step = PassStep{};
        step.position = k;
        step.factor = st.factors[k];
        step.span = span;
        step.direction = direction;
        step.inner_units = inner_units_of(st, step.factor, span);
        step.step_cos_defect = tables.step_cos_defect[k];
        step.step_sin = tables.step_sin[k];
        TransformState at = st;  // as begin_pass leaves it for this pass
        at.span = span;
        at.factor_index = k + 1;
        if (step.factor == 2 && radix2_passes_fuse<double>(at, &tables)) {
            step.kind = StepKind::radix2_three;
            step.passes = 3;
            step.entry = run_radix2_three;
            const int32_t points = span / st.unit_step;
            FusedRadix2Step<double>& sweep = step.fused2;
            sweep = {span, st.unit_step, st.stride, 0, st.interleaved, {},
                     fused_rows_c(tables, k, no_double), fused_rows_s(tables, k, no_double)};
            if (sweep.rows_c == nullptr) {
                for (int32_t p = 0; p < 3; ++p) {
                    at.factor_index = k + 1 + p;
                    sweep.pass[p] = radix2_pairs(at, tables, points >> p, no_double);
                }
            }
        } else if (step.factor == 4 && radix4_radix2_fuse_at(&tables, k)) {
            step.kind = StepKind::radix4_radix2;
            step.passes = 2;
            step.entry = run_radix4_radix2;
            step.fused42 = {span, st.unit_step, st.stride, 0, st.interleaved, direction < 0,
                            tables.fused42_c[k], tables.fused42_s[k]};
        } else {
            step.kind = step.factor == 2 ? StepKind::radix2 : step.factor == 4 ? StepKind::radix4 : StepKind::odd;
            step.passes = 1;
            step.entry = step.factor == 2 ? run_radix2 : step.factor == 4 ? run_radix4 : run_odd;
        }
        step.whole_groups = step.passes > 1;
        step.span_after = span;
        for (int32_t p = 0; p < step.passes; ++p) step.span_after = step.span_after / st.factors[k + p];
        step.last_cos_defect = tables.step_cos_defect[k + step.passes - 1];
        step.last_sin = tables.step_sin[k + step.passes - 1];
        step.last = step.span_after == st.unit_step;
        span = step.span_after;
        k += step.passes;
        count = count + 1;
    }
    PassStep& reorder = steps[count];
    reorder = PassStep{};
    reorder.kind = StepKind::reorder;
    reorder.position = k;
    reorder.span = span;
    reorder.span_after = span;
    reorder.direction = direction;
    return count + 1;
}

void run_steps(const StepList& list, const PlanTables& tables, double* real_part, double* imag_part,
               int32_t total_count) {
    TransformState st;
    prepare_record(st, &tables, total_count, list.length, 0, list.steps[0].direction, list.interleaved);
    st.blocks_allowed = true;  // one thread, every step whole
    for (int32_t i = 0; i < list.count; ++i) {
        const PassStep& step = list.steps[i];
        if (step.kind == StepKind::reorder) {
            reorder_result(st, total_count, list.length, real_part, imag_part, nullptr, &tables);
            break;
        }
        enter_step(step, st);
        step.entry(step, st, tables, real_part, imag_part, whole_work);
    }
    if (record_observer != nullptr) record_observer(st);
}

}  // namespace engine
