// Radix-2 stage of the transform.
#include "transform/kernels/radix2_pass.h"

namespace engine {

void pass_factor2(TransformState& st, const PlanTables* tables, double* real_part, double* imag_part,
                  const WorkShare& share) {
    radix2_pass(st, tables, real_part, imag_part, share);
}

}  // namespace engine
