// Three radix-2 passes as one sweep, on double data.
#include "transform/kernels/fused_radix2_body.h"

namespace engine {

void fused_radix2_sweep(const FusedRadix2Step<double>& step, double* real_part, double* imag_part,
                        const WorkShare& share) {
    fused_radix2_passes(step, real_part, imag_part, share);
}

void fill_fused_rows(const FusedRadix2Step<double>& step, double* c, double* s) {
    const int32_t eighth = step.group_span / step.unit_step / 8;
    gather_pairs(step, eighth, 0, eighth, c, s, eighth);
}

}  // namespace engine
