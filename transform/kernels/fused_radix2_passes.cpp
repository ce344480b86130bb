// Three radix-2 passes as one sweep, on double data.
#include "transform/kernels/fused_radix2_body.h"

namespace engine {

void fused_radix2_sweep(const FusedRadix2Step<double>& step, double* real_part, double* imag_part,
                        const WorkShare& share) {
    fused_radix2_passes(step, real_part, imag_part, share);
}

}  // namespace engine
