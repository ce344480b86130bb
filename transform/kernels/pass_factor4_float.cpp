// Radix-4 stage of the transform on float data.
#include "transform/kernels/radix4_pass.h"

namespace engine {

bool float_rows_kernel_off = false;

void pass_factor4(TransformState& st, const PlanTables* tables, int16_t direction, float* real_part,
                  float* imag_part, const WorkShare& share) {
    radix4_pass(st, tables, direction, real_part, imag_part, share);
}

}  // namespace engine
