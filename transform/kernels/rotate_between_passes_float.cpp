// Rotation factors between an odd-factor sweep and the next pass on float
// data: the float entry of rotation_between_passes.h.
#include "transform/kernels/rotation_between_passes.h"

namespace engine {

void rotate_between_passes(TransformState& st, const PlanTables* tables, float* real_part, float* imag_part,
                           int32_t group_span, const WorkShare& share) {
    member_rotation(st, tables, real_part, imag_part, group_span, share);
}

}  // namespace engine
