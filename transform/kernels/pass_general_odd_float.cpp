// Butterfly sweep for the odd prime factors from 7 to 23 on float data: the
// float entry of general_odd_pass.h.
#include "transform/kernels/general_odd_pass.h"

namespace engine {

void pass_general_odd(TransformState& st, const PlanTables* tables, float* real_part, float* imag_part,
                      int32_t group_span, const WorkShare& share) {
    general_odd_pass(st, tables, real_part, imag_part, group_span, share);
}

}  // namespace engine
