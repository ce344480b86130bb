// Three radix-2 passes as one sweep, on double data; when the record
// fuses them.
#include "transform/kernels/fused_radix2_body.h"

namespace engine {

Radix2Pairs<double> radix2_pairs(const TransformState& st, const PlanTables& tables, int32_t points,
                                 const double*) {
    if (tables.accurate) return {tables.exact_c, tables.exact_s, 0, tables.exact_n / points, points / 2};
    // The captured recurrence: offsets 1 .. H/2 (captured_run).
    return {tables.pass_c[st.factor_index - 1], tables.pass_s[st.factor_index - 1], 1, 1, points / 2};
}

void fused_radix2_step(TransformState& st, const PlanTables& tables, double* real_part, double* imag_part,
                       const WorkShare& share) {
    fused_radix2_record_and_sweep(st, tables, real_part, imag_part, share);
}

}  // namespace engine
