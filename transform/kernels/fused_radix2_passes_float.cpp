// Three radix-2 passes as one sweep, on float data (a float plan's exact
// tables).
#include "transform/kernels/fused_radix2_body.h"

namespace engine {

void fused_radix2_sweep(const FusedRadix2Step<float>& step, float* real_part, float* imag_part,
                        const WorkShare& share) {
    fused_radix2_passes(step, real_part, imag_part, share);
}

}  // namespace engine
