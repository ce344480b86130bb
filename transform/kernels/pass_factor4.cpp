// Radix-4 stage of the transform.
#include "transform/kernels/radix4_pass.h"

namespace engine {

void pass_factor4(TransformState& st, const PlanTables* tables, int16_t direction, double* real_part,
                  double* imag_part, const WorkShare& share) {
    radix4_pass(st, tables, direction, real_part, imag_part, share);
}

void leave_blocks(TransformState& st, double* real_part) {
    st.blocks_allowed = false;  // the shared passes that follow run in pairs
    if (!st.in_blocks) return;
    blocks_to_pairs(real_part, st.total_extent);
    st.in_blocks = false;
}

}  // namespace engine
