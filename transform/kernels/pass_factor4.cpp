// Radix-4 stage of the transform.
#include "transform/kernels/radix4_pass.h"

namespace engine {

// Here rather than in the pass loop: the radix-4 pass reads the flag too
// (its runs of passes in blocks end before a fused one).
bool fuse_radix4_radix2_passes = true;
thread_local constinit long fused_radix42_steps = 0;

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
