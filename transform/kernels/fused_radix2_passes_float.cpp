// Three radix-2 passes as one sweep, on float data (a float plan's exact
// tables).
#include "transform/kernels/fused_radix2_body.h"

namespace engine {

Radix2Pairs<float> radix2_pairs(const TransformState&, const PlanTables& tables, int32_t points, const float*) {
    return {tables.exact_float_c, tables.exact_float_s, 0, tables.exact_n / points, points / 2};
}

void fused_radix2_step(TransformState& st, const PlanTables& tables, float* real_part, float* imag_part,
                       const WorkShare& share) {
    fused_radix2_record_and_sweep(st, tables, real_part, imag_part, share);
}

}  // namespace engine
