// Odd-factor passes on float data: the float entries of odd_pass.h.
#include "transform/kernels/odd_pass.h"

namespace engine {

void pass_odd(TransformState& st, const PlanTables* tables, float* real_part, float* imag_part,
              const WorkShare& share) {
    odd_pass(st, tables, real_part, imag_part, share, odd_variant(st, tables, false));
}

void pass_odd(TransformState& st, const PlanTables* tables, float* real_part, float* imag_part,
              const WorkShare& share, OddVariant variant) {
    odd_pass(st, tables, real_part, imag_part, share, variant);
}

}  // namespace engine
