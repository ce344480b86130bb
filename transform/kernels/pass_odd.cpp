// Odd-factor passes: the double entries of odd_pass.h and the choice of an
// odd pass's variant.
#include "transform/kernels/odd_pass.h"

#include "transform/kernels/fixed_odd_sweep.h"

namespace engine {

bool use_last_odd_pass = true;

OddVariant odd_variant(const TransformState& st, const PlanTables* tables, bool doubles) {
    const int32_t f = st.factors[st.factor_index - 1];
    const int32_t span = st.span / f;  // as the pass narrows it
    const int32_t step = layout_step(st);
    // Not the last pass, one column, neighbouring offsets neighbouring elements.
    const bool joins = st.factor_index != st.factor_count && st.unit_step == st.stride && st.stride == step;
    if (f == 3 || f == 5) {
        if (joins) return OddVariant::joined_sweep;
        const bool last = st.stride == step && span == step;
        if (doubles && last && tables != nullptr && tables->last_odd_pass != nullptr && use_last_odd_pass) {
            return OddVariant::last_pass;
        }
        return OddVariant::sweep;
    }
    if (!doubles || tables == nullptr || tables->fixed_odd_sweep == nullptr || !use_fixed_odd_sweep) {
        return OddVariant::general;
    }
    const bool member_table = tables->member_c[st.factor_index - 1] != nullptr;
    return joins && member_table ? OddVariant::fixed_turned : OddVariant::fixed;
}

void pass_odd(TransformState& st, const PlanTables* tables, double* real_part, double* imag_part,
              const WorkShare& share) {
    odd_pass(st, tables, real_part, imag_part, share, odd_variant(st, tables, true));
}

void pass_odd(TransformState& st, const PlanTables* tables, double* real_part, double* imag_part,
              const WorkShare& share, OddVariant variant) {
    odd_pass(st, tables, real_part, imag_part, share, variant);
}

}  // namespace engine
