// Three radix-2 passes as one sweep, on float data (a float plan's exact
// tables).
#include "transform/kernels/fused_radix2_body.h"

namespace engine {

void fused_radix2_sweep(const FusedRadix2Step<float>& step, float* real_part, float* imag_part,
                        const WorkShare& share) {
    fused_radix2_passes(step, real_part, imag_part, share);
}

void fill_fused_rows(const FusedRadix2Step<float>& step, float* c, float* s) {
    const int32_t eighth = step.group_span / step.unit_step / 8;
    gather_pairs(step, eighth, 0, eighth, c, s, eighth);
}

}  // namespace engine
