// Radix-2 stage of the transform on float data.
#include "transform/kernels/radix2_pass.h"

namespace engine {

void pass_factor2(TransformState& st, const PlanTables* tables, float* real_part, float* imag_part,
                  const WorkShare& share) {
    radix2_pass(st, tables, real_part, imag_part, share);
}

}  // namespace engine
