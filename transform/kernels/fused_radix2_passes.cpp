// Three radix-2 passes as one sweep, on double data; when the record
// fuses them.
#include "transform/kernels/fused_radix2_body.h"

namespace engine {

bool fuse_radix2_passes = true;
thread_local constinit long fused_radix2_steps = 0;

bool radix2_passes_fuse(const TransformState& st, const PlanTables* tables) {
    const int32_t k = st.factor_index - 1;  // the prepared pass, 0-based
    return fuse_radix2_passes && tables != nullptr && k >= 0 && k + 2 < st.factor_count && st.factors[k] == 2 &&
           st.factors[k + 1] == 2 && st.factors[k + 2] == 2;
}

Radix2Pairs<double> radix2_pairs(const TransformState& st, const PlanTables& tables, int32_t points,
                                 const double*) {
    if (tables.accurate) return {tables.exact_c, tables.exact_s, 0, tables.exact_n / points, points / 2};
    // The captured recurrence: offsets 1 .. H/2 (captured_run).
    return {tables.pass_c[st.factor_index - 1], tables.pass_s[st.factor_index - 1], 1, 1, points / 2};
}

void three_radix2_passes(const FusedRadix2Step<double>& step, double* real_part, double* imag_part,
                         const WorkShare& share) {
    fused_radix2_passes(step, real_part, imag_part, share);
}

}  // namespace engine
